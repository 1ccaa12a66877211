#include "flagpack/archive_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace wavenel::pack {

void put8(Bytes& out, std::uint8_t v) { out.push_back(v); }

void put16(Bytes& out, std::int16_t v) {
  auto u = static_cast<std::uint16_t>(v);
  out.push_back(static_cast<unsigned char>(u & 0xFF));
  out.push_back(static_cast<unsigned char>(u >> 8));
}

void put32(Bytes& out, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((u >> (8 * i)) & 0xFF));
}

namespace {

// resize + memcpy rather than insert: GCC 12 warns falsely on inserting a
// string's characters into a byte vector.
void append(Bytes& out, const void* data, std::size_t size) {
  if (size == 0) return;
  std::size_t at = out.size();
  out.resize(at + size);
  std::memcpy(out.data() + at, data, size);
}

}  // namespace

void putText(Bytes& out, const std::string& text) {
  append(out, text.data(), text.size());
  out.push_back(0);
}

namespace {

void putFixed(Bytes& out, const std::string& text, std::size_t width) {
  if (text.size() >= width) throw std::invalid_argument("text too long for its field: " + text);
  append(out, text.data(), text.size());
  out.resize(out.size() + width - text.size(), 0);
}

void putPairs(Bytes& out, const std::vector<Pair>& pairs) {
  put32(out, static_cast<std::int32_t>(pairs.size()));
  for (const Pair& p : pairs) {
    put32(out, p.label);
    put32(out, p.text);
  }
}

}  // namespace

Bytes headPayload(const std::string& name) {
  Bytes out;
  putFixed(out, name, 30);
  out.insert(out.end(), 28, 0);
  return out;
}

Bytes flagPayload(const FlagEntry& f) {
  Bytes out;
  put32(out, f.id);
  put8(out, f.mode);
  putText(out, f.image);
  putText(out, f.large);
  putText(out, f.medium);
  putText(out, f.small);
  putPairs(out, f.pairs);
  return out;
}

Bytes folderPayload(const FolderEntry& f) {
  Bytes out;
  put32(out, f.id);
  put8(out, f.mode);
  putText(out, f.large);
  putText(out, f.medium);
  putText(out, f.small);
  putPairs(out, f.pairs);
  put32(out, static_cast<std::int32_t>(f.members.size()));
  for (std::int32_t m : f.members) put32(out, m);
  return out;
}

Bytes wordListPayload(const std::vector<Word>& words) {
  Bytes out;
  put32(out, static_cast<std::int32_t>(words.size()));
  for (const Word& w : words) {
    put16(out, w.language);
    put32(out, w.id);
    put16(out, w.kind);
    putText(out, w.text);
  }
  return out;
}

Bytes filePayload(const std::string& name, const Bytes& data) {
  Bytes out;
  putFixed(out, name, 60);
  put32(out, static_cast<std::int32_t>(data.size()));
  append(out, data.data(), data.size());
  return out;
}

void ArchiveWriter::chunk(const std::string& tag, const Bytes& payload, std::int32_t reserved) {
  if (tag.size() > 8) throw std::invalid_argument("chunk tag longer than 8: " + tag);
  append(area_, tag.data(), tag.size());
  area_.resize(area_.size() + 8 - tag.size(), 0);
  put32(area_, reserved);
  put32(area_, static_cast<std::int32_t>(payload.size()));
  append(area_, payload.data(), payload.size());
}

Bytes ArchiveWriter::archive(std::int32_t version) const {
  Bytes out;
  const char signature[] = "FLAGFILE";
  append(out, signature, 8);
  put32(out, version);
  put32(out, static_cast<std::int32_t>(area_.size()));
  append(out, area_.data(), area_.size());
  return out;
}

Bytes appendArchive(const Bytes& program, const Bytes& archive) {
  Bytes out = program;
  append(out, archive.data(), archive.size());
  put32(out, static_cast<std::int32_t>(program.size()));
  return out;
}

}  // namespace wavenel::pack
