#pragma once
// libcurl, loaded when a request or a URL first needs it instead of with the
// program: the libraries it brings (TLS, Kerberos, LDAP, SSH and more, over
// half of the program's) took about 12 ms of every start, and most runs send
// nothing.

#include <curl/curl.h>

namespace Ruvex::UseCase::Platform {

struct CurlLibrary {
  decltype(&::curl_global_init) GlobalInit;
  decltype(&::curl_easy_init) EasyInit;
  decltype(&::curl_easy_setopt) EasySetopt;
  decltype(&::curl_easy_perform) EasyPerform;
  decltype(&::curl_easy_strerror) EasyStrerror;
  decltype(&::curl_easy_getinfo) EasyGetinfo;
  decltype(&::curl_easy_cleanup) EasyCleanup;
  decltype(&::curl_slist_append) SlistAppend;
  decltype(&::curl_slist_free_all) SlistFreeAll;
  decltype(&::curl_url) Url;
  decltype(&::curl_url_set) UrlSet;
  decltype(&::curl_url_get) UrlGet;
  decltype(&::curl_url_cleanup) UrlCleanup;
  decltype(&::curl_free) Free;

  // The library, loaded on the first call; null when it cannot be loaded.
  static const CurlLibrary* Get();
};

}  // namespace Ruvex::UseCase::Platform
