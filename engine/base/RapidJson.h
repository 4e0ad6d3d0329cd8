#pragma once
// RapidJSON, included the one way the project does.
//
// RapidJSON 1.1 offsets its still-null internal stack pointer on the first
// push, which clang's pointer-overflow check reports as fatal although
// nothing is dereferenced. Exempt the library's own functions from that one
// check so the sanitizer builds and the fuzz targets stay usable; our code
// keeps every check.

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wignored-attributes"
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#if defined(__clang__)
#pragma clang attribute pop
#pragma clang diagnostic pop
#endif
