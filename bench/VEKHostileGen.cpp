// SPDX-License-Identifier: MIT
// The inputs of bench/hostile_table.sh: `VEKHostileGen SHAPE N` writes the hostile input SHAPE
// at size N to standard output. Names meant to collide share their bucket under the standard
// library's unkeyed string hash at the table size N names reach, the hash that the reader's
// tables used before they were keyed; a keyed reader spreads them as any other names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// n names that fall in one bucket of an unkeyed table holding about n names; kept in the folder
// VEK_HOSTILE_CACHE names when set, as they take seconds to find.
std::vector<std::string> CollidingNames(std::size_t n) {
  const char* cache = std::getenv("VEK_HOSTILE_CACHE");
  const std::string path =
      cache == nullptr ? std::string() : std::string(cache) + "/colliding-" + std::to_string(n);
  std::vector<std::string> names;
  if (std::ifstream kept{path}) {
    for (std::string name; std::getline(kept, name);) {
      names.push_back(name);
    }
    if (names.size() == n) {
      return names;
    }
    names.clear();
  }
  std::unordered_map<std::string_view, int> table;
  std::vector<std::string> filler(n + 16);
  for (std::size_t i = 0; i < filler.size(); ++i) {
    filler[i] = "f" + std::to_string(i);
    table.emplace(filler[i], 0);
  }
  const std::size_t buckets = table.bucket_count();
  const std::hash<std::string_view> hash;
  for (std::size_t i = 0; names.size() < n; ++i) {
    std::string name = "c" + std::to_string(i);
    if (hash(name) % buckets == 0) {
      names.push_back(std::move(name));
    }
  }
  if (!path.empty()) {
    std::ofstream kept(path);
    for (const std::string& name : names) {
      kept << name << '\n';
    }
  }
  return names;
}

// n names of 16 bytes that hash alike under the unkeyed hash the built element's index of
// attributes used before it was keyed (each word mixed into the state by a multiply and a shift):
// the second word cancels what the first made of the state. Its bytes are any but NUL and line
// ends, as SetAttribute takes any name.
std::vector<std::string> NamesOfOneHash(std::size_t n) {
  const auto mix = [](std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
    return hash ^ (hash >> 32);
  };
  std::vector<std::string> names;
  for (std::uint64_t i = 0; names.size() < n; ++i) {
    char first[9];
    std::snprintf(first, sizeof first, "e%07llu", static_cast<unsigned long long>(i));
    std::uint64_t word = 0;
    std::memcpy(&word, first, 8);
    const std::uint64_t second = mix(0x9E3779B97F4A7C15u ^ 16, word) ^ 0x6161616161616161u;
    char bytes[8];
    std::memcpy(bytes, &second, 8);
    if (std::memchr(bytes, 0, 8) == nullptr && std::memchr(bytes, '\n', 8) == nullptr &&
        std::memchr(bytes, '\r', 8) == nullptr) {
      names.push_back(std::string(first, 8) + std::string(bytes, 8));
    }
  }
  return names;
}

// `piece` `times` over, made in place.
std::string Repeat(const std::string& piece, std::size_t times) {
  std::string text(piece.size() * times, ' ');
  for (auto at = text.begin(); at != text.end(); at += static_cast<std::ptrdiff_t>(piece.size())) {
    std::copy(piece.begin(), piece.end(), at);
  }
  return text;
}

const char XSI_S[] = " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";

std::string Scene(const std::string& body, const std::string& doctype = "") {
  return doctype + "<Scene" + XSI_S + ">" + body + "</Scene>\n";
}

std::string Make(const std::string& shape, std::size_t n) {
  const std::string line = "<L xsi:type='LineAttributes' thickness='0.5'/>";
  if (shape == "colliding-attributes") {
    std::string body = "<L xsi:type='LineAttributes'";
    for (const std::string& name : CollidingNames(n)) {
      body += " " + name + "='1'";
    }
    return Scene(body + "/>");
  }
  if (shape == "colliding-siblings") {
    std::string body;
    for (const std::string& name : CollidingNames(n)) {
      body += "<" + name + "/>";
    }
    return Scene(body + line);
  }
  if (shape == "colliding-entities") {
    std::string doctype = "<!DOCTYPE Scene [";
    std::string value;
    for (const std::string& name : CollidingNames(n)) {
      doctype += "<!ENTITY " + name + " 'v'>";
      value += "&" + name + ";";
    }
    return Scene("<G xsi:type='GeneralAttributes' note='" + value + "'/>", doctype + "]>");
  }
  if (shape == "names-of-one-hash") { // one a line, for SetAttribute
    std::string text;
    for (const std::string& name : NamesOfOneHash(n)) {
      text += name + "\n";
    }
    return text;
  }
  if (shape == "default-literal") { // a default of 1 MiB on a type used n times
    return Scene(Repeat("<e/>", n),
                 "<!DOCTYPE Scene [<!ATTLIST e big CDATA '" + std::string(1 << 20, 'x') + "'>]>");
  }
  if (shape == "default-entities") { // a default of 7 MiB made of references, n uses
    const std::string doctype = "<!DOCTYPE Scene [<!ENTITY x '" + std::string(1024, 'x') +
                                "'><!ENTITY y '" + Repeat("&x;", 1024) +
                                "'><!ATTLIST e big CDATA '" + Repeat("&y;", 7) + "'>]>";
    return Scene(Repeat("<e/>", n) + line, doctype);
  }
  if (shape == "entity-in-value") { // one entity of 1 MB referenced n times in a value
    return Scene("<G xsi:type='GeneralAttributes' note='" + Repeat("&big;", n) + "'/>",
                 "<!DOCTYPE Scene [<!ENTITY big '" + std::string(1000000, 'b') + "'>]>");
  }
  if (shape == "dtd-default-per-type") {
    std::string doctype = "<!DOCTYPE Scene [";
    std::string body;
    for (std::size_t i = 0; i < n; ++i) {
      doctype += "<!ATTLIST e" + std::to_string(i) + " a CDATA 'v'>";
      body += "<e" + std::to_string(i) + "/>";
    }
    return Scene(body + line, doctype + "]>");
  }
  if (shape == "dtd-one-default-among-many") {
    std::string doctype = "<!DOCTYPE Scene [<!ATTLIST e a CDATA 'v'>";
    for (std::size_t i = 0; i < n; ++i) {
      doctype += "<!ATTLIST e b" + std::to_string(i) + " CDATA #IMPLIED>";
    }
    return Scene(Repeat("<e/>", n) + line, doctype + "]>");
  }
  if (shape == "distinct-names") {
    std::string body;
    for (std::size_t i = 0; i < n; ++i) {
      body += "<e" + std::to_string(i) + "/>";
    }
    return Scene(body + line);
  }
  if (shape == "nesting") {
    return Scene(Repeat("<e>", n) + line + Repeat("</e>", n));
  }
  if (shape == "attributes") {
    std::string body = "<L xsi:type='LineAttributes'";
    for (std::size_t i = 0; i < n; ++i) {
      body += " a" + std::to_string(i) + "='1'";
    }
    return Scene(body + "/>");
  }
  if (shape == "skipped") { // n elements of an unknown type
    return Scene(Repeat("<M xsi:type='MeshAttributes'/>", n) + line);
  }
  if (shape == "long-owner") { // an owner's name of 100 n bytes over n elements
    return Scene("<Object name='" + std::string(100 * n, 'o') + "'>" + Repeat(line, n) +
                 "</Object>");
  }
  if (shape == "preview-owners") { // n elements each under an owner named with 1 MB
    return Scene(
        Repeat("<Object name='" + std::string(1000000, 'o') + "'>" + line + "</Object>", n));
  }
  if (shape == "deep-paths") { // an attribute element at every one of n levels
    return Scene(Repeat("<Object>" + line, n) + Repeat("</Object>", n));
  }
  if (shape == "lines") { // n plain line elements
    return Scene(Repeat(line, n));
  }
  if (shape == "not-well-formed") { // n elements, then an end tag that does not match
    return "<Scene" + std::string(XSI_S) + ">" + Repeat(line, n) + "</Scenery>\n";
  }
  return std::string();
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: VEKHostileGen SHAPE N\n");
    return 2;
  }
  const std::string text = Make(argv[1], std::strtoull(argv[2], nullptr, 10));
  if (text.empty()) {
    std::fprintf(stderr, "VEKHostileGen: no shape %s\n", argv[1]);
    return 2;
  }
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
