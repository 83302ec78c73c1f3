#pragma once
// The key of an item's make, part number and the like, on material list lines
// and purchase lines alike, read and sent under one name.
#include "api/json_reader.h"

inline constexpr JsonKey itemSpecificationKey{"specification"};
