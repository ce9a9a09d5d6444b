/*
 * Loads libcurl at run time and fills a table of function pointers from it, so the program itself
 * starts without the library. Get hands out the one shared table, or null when the library or one
 * of the functions is missing, and callers must check for that.
 */
#include "Ruvex.UseCase/Platform/CurlLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace Ruvex::UseCase::Platform {

namespace {

template <typename F>
bool Bind(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  return function != nullptr;
}

std::optional<CurlLibrary> Load() {
  // RTLD_NOW resolves the library's symbols here, so a broken installation fails at this call and
  // not in the middle of a transfer.
  void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  CurlLibrary curl{};
  const bool bound =
      Bind(library, "curl_global_init", curl.GlobalInit) && Bind(library, "curl_easy_init", curl.EasyInit) &&
      Bind(library, "curl_easy_setopt", curl.EasySetopt) && Bind(library, "curl_easy_perform", curl.EasyPerform) &&
      Bind(library, "curl_easy_strerror", curl.EasyStrerror) && Bind(library, "curl_easy_getinfo", curl.EasyGetinfo) &&
      Bind(library, "curl_easy_cleanup", curl.EasyCleanup) && Bind(library, "curl_slist_append", curl.SlistAppend) &&
      Bind(library, "curl_slist_free_all", curl.SlistFreeAll) && Bind(library, "curl_url", curl.Url) &&
      Bind(library, "curl_url_set", curl.UrlSet) && Bind(library, "curl_url_get", curl.UrlGet) &&
      Bind(library, "curl_url_cleanup", curl.UrlCleanup) && Bind(library, "curl_free", curl.Free);
  // The library stays loaded for the life of the process, as a linked one would.
  if (!bound) return std::nullopt;
  return curl;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get() {
  // Initialised once, even with several threads calling. A failed load is remembered too and not
  // tried again.
  static const std::optional<CurlLibrary> loaded = Load();
  return loaded ? &*loaded : nullptr;
}

}  // namespace Ruvex::UseCase::Platform
