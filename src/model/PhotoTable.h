#pragma once

#include "model/Photo.h"
#include "model/RecordTable.h"

// A photo list by id.
using PhotoTable = RecordTable<Photo>;
