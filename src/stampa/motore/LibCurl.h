// libcurl, loaded when the first mail goes out: linked to the program, it and its TLS, LDAP,
// SSH and HTTP/2 libraries were loaded before every form showed, for a mail most runs never send.
#pragma once

#include <QString>
#include <curl/curl.h>

struct LibCurl {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;

    // The loaded library (global_init already called), or nullptr with the reason in `errore`.
    static const LibCurl* Carica(QString& errore);
};
