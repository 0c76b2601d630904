#pragma once

#include "core/records/HomebrewItem.h"

#include <vector>

// Makes each package of `fresh` that `previous` holds unchanged (same id, equal in every field)
// the previous one again, so that the texts of a list brew printed anew are held once, not twice:
// the new copies go here, where this runs (on a worker), and what compares or indexes the list
// afterwards sees data it already knows by its address. Order and content stay as they were.
void shareUnchangedPackages(std::vector<HomebrewItem>& fresh, const std::vector<HomebrewItem>& previous);
