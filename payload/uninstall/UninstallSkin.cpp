#include "payload/uninstall/UninstallSkin.h"

namespace {

constexpr UINT kBackgroundId = 160;
constexpr UINT kButtonIds[] = {161, 162, 163};  // 卸载, 取消, 关闭
constexpr UINT kCheckBoxId = 139;               // the installer's check box
constexpr int kButtonFrames = 3;                // normal, hover, pressed
constexpr int kCheckBoxSize = 16;               // 6 frames: 3 unchecked, 3 checked
constexpr COLORREF kTextColour = RGB(40, 48, 56);

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

UninstallSkin::UninstallSkin() {
  font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, L"宋体");
}

UninstallSkin::~UninstallSkin() {
  ReleaseSkinImage(&background_);
  for (Gdiplus::Image*& image : buttons_) ReleaseSkinImage(&image);
  ReleaseSkinImage(&checkBox_);
  if (gdiplusToken_) Gdiplus::GdiplusShutdown(gdiplusToken_);
  if (font_) DeleteObject(font_);
}

bool UninstallSkin::Load(HINSTANCE module) {
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr) != Gdiplus::Ok) {
    gdiplusToken_ = 0;
    return false;
  }
  bool loaded = LoadSkinImage(module, kBackgroundId, &background_) &&
                LoadSkinImage(module, kCheckBoxId, &checkBox_);
  for (int i = 0; i < 3; ++i) loaded = loaded && LoadSkinImage(module, kButtonIds[i], &buttons_[i]);
  return loaded && ImageWidth(background_) == kSkinWidth;
}

template <typename Draw>
void UninstallSkin::Buffered(HDC target, const RECT& at, Draw draw) {
  const int w = Width(at), h = Height(at);
  HDC memory = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  {
    Gdiplus::Graphics surface(memory);
    DrawImagePart(&surface, background_, 0, 0, w, h, at.left, at.top, w, h);
    draw(&surface);
  }
  HGDIOBJ oldFont = SelectObject(memory, font_);
  SetBkMode(memory, TRANSPARENT);
  SetTextColor(memory, kTextColour);
  draw(memory);
  SelectObject(memory, oldFont);
  BitBlt(target, 0, 0, w, h, memory, 0, 0, SRCCOPY);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

void UninstallSkin::PaintWindow(HWND window, const wchar_t* text) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  const RECT all = {0, 0, kSkinWidth, kSkinHeight};
  struct Draw {
    const wchar_t* text;
    void operator()(Gdiplus::Graphics*) const {}
    void operator()(HDC memory) const {
      RECT area = kSkinTextRect;
      DrawTextW(memory, text, -1, &area, DT_LEFT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    }
  };
  Buffered(dc, all, Draw{text});
  EndPaint(window, &paint);
}

void UninstallSkin::PaintButton(const DRAWITEMSTRUCT& item, SkinButton look) {
  RECT at;
  GetWindowRect(item.hwndItem, &at);
  MapWindowPoints(nullptr, GetParent(item.hwndItem), reinterpret_cast<POINT*>(&at), 2);
  Gdiplus::Image* sprite = buttons_[static_cast<int>(look)];
  const int frame = (item.itemState & ODS_SELECTED) ? 2 : 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  struct Draw {
    Gdiplus::Image* sprite;
    int frame, w, h;
    bool focused;
    void operator()(Gdiplus::Graphics* surface) const {
      const int fh = static_cast<int>(ImageHeight(sprite)) / kButtonFrames;
      DrawImagePart(surface, sprite, 0, 0, w, h, 0, frame * fh, static_cast<int>(ImageWidth(sprite)), fh);
    }
    void operator()(HDC memory) const {
      if (!focused) return;
      RECT inner = {3, 3, w - 3, h - 3};
      DrawFocusRect(memory, &inner);
    }
  };
  Buffered(item.hDC, at, Draw{sprite, frame, Width(at), Height(at), focused});
}

void UninstallSkin::PaintCheckBox(const DRAWITEMSTRUCT& item, bool checked, const wchar_t* label) {
  RECT at;
  GetWindowRect(item.hwndItem, &at);
  MapWindowPoints(nullptr, GetParent(item.hwndItem), reinterpret_cast<POINT*>(&at), 2);
  const int frame = (checked ? 3 : 0) + ((item.itemState & ODS_SELECTED) ? 2 : 0);
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  struct Draw {
    Gdiplus::Image* sprite;
    int frame, h;
    const wchar_t* label;
    bool focused;
    void operator()(Gdiplus::Graphics* surface) const {
      const int top = (h - kCheckBoxSize) / 2;
      DrawImagePart(surface, sprite, 0, top, kCheckBoxSize, kCheckBoxSize, 0,
                    frame * kCheckBoxSize, kCheckBoxSize, kCheckBoxSize);
    }
    void operator()(HDC memory) const {
      RECT text = {kCheckBoxSize + 5, 0, 0, h};
      DrawTextW(memory, label, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_CALCRECT);
      text.top = 0;
      text.bottom = h;
      DrawTextW(memory, label, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      if (!focused) return;
      InflateRect(&text, 2, -2);
      DrawFocusRect(memory, &text);
    }
  };
  Buffered(item.hDC, at, Draw{checkBox_, frame, Height(at), label, focused});
}
