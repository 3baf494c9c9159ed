#pragma once

// The generic machinery behind every record's JSON coding. A record is described once by a tuple of
// (key, member pointer) pairs in table order (`RecordField`); decoding and encoding are both driven by
// that table, so the two directions cannot drift apart. Include this only from the *Json.cpp files.

#include "model/RecordDecoding.h"
#include "model/RecordDecodingAgainstEarlier.h"
#include "model/RecordEncoding.h"
