#pragma once
// The country facts of the pinned package set against a second pinned
// source. Every field on which the two disagree is listed with what the
// curated table made of it, so that no disagreement goes unreviewed.

#include <filesystem>
#include <string>
#include <vector>

#include "flagpack/pack_sources.h"

namespace wavenel::pack {

struct Disagreement {
  std::string code;       // "BG"
  std::string field;      // "Currency"
  std::string first;      // what the country package says (UTF-8)
  std::string second;     // what the second source says (UTF-8)
  std::string shown;      // the archive's text (UTF-8), empty when left out
  std::string resolution; // "corrected", "checked" or "unreviewed"
};

// The disagreements over name, capital, currencies and languages, in flag
// order. Flags without an entry in both sources are not compared.
std::vector<Disagreement> crossCheck(const SourcePaths& paths, const std::vector<FlagSource>& flags);

// The report as a tab-separated table with a header line.
std::string reportText(const std::vector<Disagreement>& list);

}  // namespace wavenel::pack
