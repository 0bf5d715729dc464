// The verdict on an install directory and its status text, from what the
// system reported about the path.
#include <algorithm>

#include "engine/system/DecimalText.h"
#include "ui/installdir/InstallDirRules.h"

namespace {

enum class DirProblem {
  kNone,
  kInvalidPath,
  kNameEndsInDotOrSpace,
  kTooLongForPackage,
  kNamesFile,
  kNoWritePermission,
  kFreeSpaceUnreadable,
  kNotEnoughSpace,
};

struct ProblemText {
  DirProblem problem;
  const wchar_t* text;
};

// The status texts of a refused directory, shown in red under the edit box.
const ProblemText kProblemTexts[] = {
    {DirProblem::kInvalidPath, L"请选择一个正确的目录路径"},
    {DirProblem::kNameEndsInDotOrSpace, L"目录名不能以点或空格结尾, 请修改目录路径"},
    {DirProblem::kTooLongForPackage, L"目录路径太长, 请选择一个较短的目录"},
    {DirProblem::kNamesFile, L"所选路径是一个文件, 请选择一个目录"},
    {DirProblem::kNoWritePermission, L"当前选择目录没有写权限, 请选择另一个目录"},
    {DirProblem::kFreeSpaceUnreadable, L"无法获取分区剩余空间, 请选择其他分区"},
    {DirProblem::kNotEnoughSpace, L"分区剩余空间不足, 请选择其他分区"},
};

const uint64_t kMiB = uint64_t{1} << 20;
const uint64_t kGiB = uint64_t{1} << 30;

DirProblem FindProblem(const wchar_t* path, const InstallDirFacts& facts) {
  if (!IsValidInstallPath(path)) return DirProblem::kInvalidPath;
  if (HasNameEndingInDotOrSpace(path)) return DirProblem::kNameEndsInDotOrSpace;
  if (facts.tooLongForPackage) return DirProblem::kTooLongForPackage;
  if (facts.namesFile) return DirProblem::kNamesFile;
  if (facts.writeDenied) return DirProblem::kNoWritePermission;
  if (!facts.freeSpaceKnown) return DirProblem::kFreeSpaceUnreadable;
  const uint64_t floor = std::max(facts.requiredBytes, kMinFreeBytes);
  if (facts.freeBytes < floor) return DirProblem::kNotEnoughSpace;
  return DirProblem::kNone;
}

const wchar_t* ProblemMessage(DirProblem problem) {
  for (const ProblemText& entry : kProblemTexts)
    if (entry.problem == problem) return entry.text;
  return L"";
}

// bytes / unit with two decimals as "%.2lf" prints it (to nearest, an
// exact tie to even), in integers: the installer carries no printf for one
// figure (its formatting code alone weighs more than the window).
std::wstring TwoDecimals(uint64_t bytes, uint64_t unit) {
  const uint64_t scaled = (bytes % unit) * 100;  // below 2^37: no wrap
  uint64_t hundredths = bytes / unit * 100 + scaled / unit;
  const uint64_t twiceRest = (scaled % unit) * 2;
  if (twiceRest > unit || (twiceRest == unit && hundredths % 2 == 1)) ++hundredths;
  std::wstring text;
  AppendDecimal(&text, static_cast<long long>(hundredths / 100));
  text += L'.';
  text += static_cast<wchar_t>(L'0' + hundredths % 100 / 10);
  text += static_cast<wchar_t>(L'0' + hundredths % 10);
  return text;
}

}  // namespace

std::wstring FreeSpaceText(uint64_t freeBytes) {
  const bool inGiB = freeBytes >= kGiB;
  std::wstring text = L"分区剩余空间: ";
  text += TwoDecimals(freeBytes, inGiB ? kGiB : kMiB);
  text += inGiB ? L"GB" : L"MB";
  return text;
}

InstallDirVerdict JudgeInstallDir(const wchar_t* path, const InstallDirFacts& facts) {
  const DirProblem problem = FindProblem(path, facts);
  if (problem != DirProblem::kNone) return {false, ProblemMessage(problem)};
  return {true, FreeSpaceText(facts.freeBytes)};
}
