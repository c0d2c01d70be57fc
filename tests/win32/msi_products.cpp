// What Windows Installer has registered, for the installer test (tests/wine/msi_test.sh): one
// line for each product named NAME, in every context, as
//   PRODUCT_CODE <tab> CONTEXT <tab> VERSION <tab> PRODUCT_ICON
// with CONTEXT machine, user (unmanaged) or managed. Exit code 0, or 2 for a bad call.
// Usage: quindo_msi_products.exe NAME
#include <windows.h>
#include <msi.h>

#include <cstdio>
#include <string>

namespace {

std::wstring ProductInfo(const wchar_t* code, const wchar_t* sid, MSIINSTALLCONTEXT context,
                         const wchar_t* property) {
  wchar_t value[1024] = {};
  DWORD size = 1024;
  if (MsiGetProductInfoExW(code, sid, context, property, value, &size) != ERROR_SUCCESS) {
    return {};
  }
  return value;
}

std::string Utf8(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), n, nullptr, nullptr);
  return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: quindo_msi_products.exe NAME\n", stderr);
    return 2;
  }
  for (DWORD index = 0;; ++index) {
    wchar_t code[39] = {};
    wchar_t sid[256] = {};
    DWORD sidSize = 256;
    MSIINSTALLCONTEXT context = MSIINSTALLCONTEXT_NONE;
    const UINT result = MsiEnumProductsExW(nullptr, nullptr, MSIINSTALLCONTEXT_ALL, index, code,
                                           &context, sid, &sidSize);
    if (result == ERROR_NO_MORE_ITEMS) return 0;
    if (result != ERROR_SUCCESS) {
      std::fprintf(stderr, "MsiEnumProductsExW: error %u\n", result);
      return 2;
    }
    const wchar_t* user = context == MSIINSTALLCONTEXT_MACHINE ? nullptr : sid;
    if (ProductInfo(code, user, context, INSTALLPROPERTY_PRODUCTNAME) != argv[1]) continue;
    const char* where = context == MSIINSTALLCONTEXT_MACHINE         ? "machine"
                        : context == MSIINSTALLCONTEXT_USERUNMANAGED ? "user"
                                                                     : "managed";
    std::printf("%s\t%s\t%s\t%s\n", Utf8(code).c_str(), where,
                Utf8(ProductInfo(code, user, context, INSTALLPROPERTY_VERSIONSTRING)).c_str(),
                Utf8(ProductInfo(code, user, context, INSTALLPROPERTY_PRODUCTICON)).c_str());
  }
}
