#pragma once
// The server's key for an item's make, part number and the like, on material
// list lines and purchase lines alike. The word is the server's; the records
// call the field `details`.
#include "api/json_reader.h"

inline constexpr JsonKey itemDetailsKey{"specification"};
