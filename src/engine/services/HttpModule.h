// The HTTP transfers live in a module of their own (libdecant_http.so, built with libcurl beside the
// game), loaded by the first request. libcurl brings its TLS, Kerberos, LDAP and SSH libraries, several
// megabytes of every launch, and a session with no remote configuration, downloads or upload makes none.
//
// The game and the module share only the request and answer of Http.h: the module needs no symbol of
// the game.
#pragma once
#include "engine/services/Http.h"

// The module's one entry point: makes the transfer on the calling thread and fills `response`. The
// address was checked to be http or https before the call.
extern "C" {
using DecantHttpPerformFn = void (*)(const Http::Request* request, Http::Response* response);
}
#define DECANT_HTTP_ENTRY "DecantHttpPerform"
#define DECANT_HTTP_MODULE "libdecant_http.so"
