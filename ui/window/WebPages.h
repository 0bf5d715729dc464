// The product's web pages that the window opens in the user's browser.
#pragma once

inline constexpr wchar_t kLicencePageUrl[] = L"https://www.nuvra.example/xukexieyi.html";
inline constexpr wchar_t kForumPageUrl[] = L"https://bbs.nuvra.example/forum.php";
