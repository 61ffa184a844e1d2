// SPDX-License-Identifier: MIT
#include "VEKSceneDiff.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <tuple>

namespace {

// What a reader read, without the record: the part of a readout that is compared, packed
// small, since a scene's worth is held. The readers give colour components and alpha of 0..255
// and codes from their tables (a width index up to 63), so 8 and 16 bits hold them.
struct Values {
  HRESULT result = S_OK;
  bool colorSet : 1;
  bool colorReset : 1;
  bool opacitySet : 1;
  bool lineTypeSet : 1;
  bool widthSet : 1;
  bool symbolSet : 1;
  bool showSet : 1;
  bool pickSet : 1;
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  std::uint16_t alpha = 0;
  std::uint16_t lineType = 0;
  std::uint16_t width = 0;
  std::uint16_t symbol = 0;
  std::int16_t show = 0;
  std::int16_t pick = 0;

  Values()
      : colorSet(false), colorReset(false), opacitySet(false), lineTypeSet(false), widthSet(false),
        symbolSet(false), showSet(false), pickSet(false) {}
};

Values ValuesOf(const VEKReadout& readout) {
  Values values;
  values.result = readout.result;
  values.colorSet = readout.colorSet;
  values.colorReset = readout.colorReset;
  values.red = static_cast<unsigned char>(readout.red);
  values.green = static_cast<unsigned char>(readout.green);
  values.blue = static_cast<unsigned char>(readout.blue);
  values.opacitySet = readout.opacitySet;
  values.alpha = static_cast<std::uint16_t>(readout.alpha);
  values.lineTypeSet = readout.lineTypeSet;
  values.lineType = static_cast<std::uint16_t>(readout.lineType);
  values.widthSet = readout.widthSet;
  values.width = static_cast<std::uint16_t>(readout.width);
  values.symbolSet = readout.symbolSet;
  values.symbol = static_cast<std::uint16_t>(readout.symbol);
  values.showSet = readout.showSet;
  values.show = static_cast<std::int16_t>(readout.show);
  values.pickSet = readout.pickSet;
  values.pick = static_cast<std::int16_t>(readout.pick);
  return values;
}

std::string WithName(unsigned int code, const std::string& name) {
  std::string text = std::to_string(code);
  return name.empty() ? text : text + "(" + name + ")";
}

enum class Property { Result, Colour, Opacity, LineType, Width, Symbol, Show, Pick };

constexpr Property PROPERTIES_S[] = {Property::Result,   Property::Colour, Property::Opacity,
                                     Property::LineType, Property::Width,  Property::Symbol,
                                     Property::Show,     Property::Pick};

const char* NameOf(Property property) {
  switch (property) {
  case Property::Result:
    return "result";
  case Property::Colour:
    return "colour";
  case Property::Opacity:
    return "opacity";
  case Property::LineType:
    return "lineType";
  case Property::Width:
    return "width";
  case Property::Symbol:
    return "symbol";
  case Property::Show:
    return "show";
  case Property::Pick:
    return "pick";
  }
  return "";
}

// The value of `property` as dump prints it; "" when the reader did not set it. Texts are
// made from the values alone, so equal texts mean equal values.
std::string TextOf(const Values& values, Property property) {
  switch (property) {
  case Property::Result:
    return VEKResultName(values.result);
  case Property::Colour:
    if (values.colorReset) {
      return "reset";
    }
    return values.colorSet ? std::to_string(values.red) + "," + std::to_string(values.green) + "," +
                                 std::to_string(values.blue)
                           : "";
  case Property::Opacity:
    return values.opacitySet ? std::to_string(values.alpha) : "";
  case Property::LineType:
    return values.lineTypeSet ? WithName(values.lineType, VEKLineTypeName(values.lineType)) : "";
  case Property::Width:
    return values.widthSet ? WithName(values.width, VEKThicknessText(values.width) + "mm") : "";
  case Property::Symbol:
    return values.symbolSet ? WithName(values.symbol, VEKSymbolName(values.symbol)) : "";
  case Property::Show:
    return values.showSet ? WithName(static_cast<unsigned>(values.show),
                                     values.show == VEK_SHOW ? "shown" : "hidden")
                          : "";
  case Property::Pick:
    return values.pickSet ? WithName(static_cast<unsigned>(values.pick),
                                     values.pick == VEK_PICK ? "pickable" : "not-pickable")
                          : "";
  }
  return "";
}

void Compare(const Values& before, const Values& after,
             std::vector<VEKScenePropertyChange>& changes) {
  for (const Property property : PROPERTIES_S) {
    std::string a = TextOf(before, property);
    std::string b = TextOf(after, property);
    if (a != b) {
      changes.push_back({NameOf(property), std::move(a), std::move(b)});
    }
  }
}

// What an added or removed element read: each property set, and the result unless S_OK.
void List(const Values& values, bool added, std::vector<VEKScenePropertyChange>& changes) {
  for (const Property property : PROPERTIES_S) {
    std::string text = TextOf(values, property);
    if (text.empty() || (property == Property::Result && values.result == S_OK)) {
      continue;
    }
    changes.push_back(added ? VEKScenePropertyChange{NameOf(property), "", std::move(text)}
                            : VEKScenePropertyChange{NameOf(property), std::move(text), ""});
  }
}

// Room of one block of a scene's texts: texts are added to blocks that never move, so that
// growing copies nothing.
constexpr std::size_t TEXT_BLOCK_S = 1 << 20;

// One attribute element, kept compact: its texts live in the scene's text blocks.
struct Item {
  std::uint32_t block = 0;    // the text block of its path; its owner's name follows the path
  std::uint32_t at = 0;       // where in the block the path starts
  std::uint32_t pathSize = 0; //
  std::uint32_t nameSize = 0; // 0 without an owner
  std::uint32_t belowAt = 0;  // where in the path the part below the owner starts
  VEKAttributeKind kind = VEKAttributeKind::General;
  bool byName = false;  // matched by the owner's name and the path below it
  bool matched = false; // matched with an element of the other scene
  Values values;
  VEKXmlPlace place;
};

struct Scene {
  std::vector<std::string> blocks;
  std::deque<Item> items; // in blocks too, for the same reason

  // Keeps `path` and `owner` side by side; sets where they are in `item`.
  void AddTexts(const std::string& path, const std::string& owner, Item& item) {
    const std::size_t size = path.size() + owner.size();
    if (blocks.empty() || blocks.back().size() + size > blocks.back().capacity()) {
      blocks.emplace_back();
      blocks.back().reserve(std::max(size, TEXT_BLOCK_S));
    }
    std::string& block = blocks.back();
    item.block = static_cast<std::uint32_t>(blocks.size() - 1);
    item.at = static_cast<std::uint32_t>(block.size());
    item.pathSize = static_cast<std::uint32_t>(path.size());
    item.nameSize = static_cast<std::uint32_t>(owner.size());
    block += path;
    block += owner;
  }
  std::string_view Path(const Item& item) const {
    return std::string_view(blocks[item.block]).substr(item.at, item.pathSize);
  }
  std::string_view Name(const Item& item) const {
    return std::string_view(blocks[item.block]).substr(item.at + item.pathSize, item.nameSize);
  }
  // The owner's own path, which tells two owners of one name apart.
  std::string_view OwnerPath(const Item& item) const { return Path(item).substr(0, item.belowAt); }
  std::string_view Below(const Item& item) const { return Path(item).substr(item.belowAt); }
};

// Where the step after the first `steps` steps of `path` starts (its size past the last).
std::size_t StepStart(const std::string& path, std::size_t steps) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < path.size(); ++at) {
    if (path[at] == '/' && seen++ == steps) {
      return at;
    }
  }
  return path.size();
}

// Reads every attribute element of `reader` into `scene`; false when reading failed.
bool ReadAll(VEKSceneReader& reader, Scene& scene) {
  reader.SetPaths(true);
  VEKSceneElement element;
  while (reader.Next(element)) {
    // The root's name owns no element for matching: a scene renamed is the same scene.
    const bool owned = !element.owner.empty() && element.ownerSteps > 1;
    Item item;
    scene.AddTexts(element.path, owned ? element.owner : std::string(), item);
    item.belowAt =
        static_cast<std::uint32_t>(owned ? StepStart(element.path, element.ownerSteps) : 0);
    item.kind = element.kind;
    item.place = element.place;
    item.values = ValuesOf(VEKReadElement(element.kind, *element.element));
    scene.items.push_back(item);
  }
  return reader.Status() == VEKSceneStatus::Loaded;
}

// Adds to `repeated` each owner's name of `scene` that more than one element carries.
void FindRepeatedNames(const Scene& scene, std::vector<std::string>& repeated) {
  std::vector<const Item*> named;
  for (const Item& item : scene.items) {
    if (item.nameSize != 0) {
      named.push_back(&item);
    }
  }
  std::sort(named.begin(), named.end(), [&scene](const Item* x, const Item* y) {
    return std::make_tuple(scene.Name(*x), scene.OwnerPath(*x)) <
           std::make_tuple(scene.Name(*y), scene.OwnerPath(*y));
  });
  for (std::size_t i = 1; i < named.size(); ++i) {
    if (scene.Name(*named[i]) == scene.Name(*named[i - 1]) &&
        scene.OwnerPath(*named[i]) != scene.OwnerPath(*named[i - 1])) {
      repeated.emplace_back(scene.Name(*named[i]));
    }
  }
}

void ChooseKeys(Scene& scene, const std::vector<std::string>& repeated) {
  for (Item& item : scene.items) {
    item.byName = item.nameSize != 0 &&
                  !std::binary_search(repeated.begin(), repeated.end(), scene.Name(item));
  }
}

// What an element is matched by: the owner's name and the path below it, or the whole path.
struct Key {
  bool byName;
  std::string_view name;
  std::string_view rest;

  bool operator<(const Key& other) const {
    return std::tie(byName, name, rest) < std::tie(other.byName, other.name, other.rest);
  }
  bool operator==(const Key& other) const {
    return byName == other.byName && name == other.name && rest == other.rest;
  }
};

Key KeyOf(const Scene& scene, const Item& item) {
  if (item.byName) {
    return {true, scene.Name(item), scene.Below(item)};
  }
  return {false, std::string_view(), scene.Path(item)};
}

VEKSceneChange ChangeOf(VEKSceneChange::What what, const Scene* a, const Item* itemA,
                        const Scene* b, const Item* itemB) {
  VEKSceneChange change;
  change.what = what;
  const Item& item = itemB != nullptr ? *itemB : *itemA;
  change.kind = item.kind;
  if (item.byName) {
    change.object = std::string(itemB != nullptr ? b->Name(item) : a->Name(item));
  }
  if (itemA != nullptr) {
    change.pathA = std::string(a->Path(*itemA));
    change.placeA = itemA->place;
  }
  if (itemB != nullptr) {
    change.pathB = std::string(b->Path(*itemB));
    change.placeB = itemB->place;
  }
  return change;
}

void Failed(const VEKSceneReader& reader, VEKSceneDiffOutcome& outcome) {
  outcome.status = reader.Status();
  outcome.failed = reader.Name();
  outcome.message = reader.Message();
}

} // namespace

std::vector<VEKScenePropertyChange> VEKCompareReadouts(const VEKReadout& before,
                                                       const VEKReadout& after) {
  std::vector<VEKScenePropertyChange> changes;
  Compare(ValuesOf(before), ValuesOf(after), changes);
  return changes;
}

VEKSceneDiffOutcome VEKCompareScenes(VEKSceneReader& a, VEKSceneReader& b) {
  VEKSceneDiffOutcome outcome;
  Scene sceneA;
  Scene sceneB;
  if (!ReadAll(a, sceneA)) {
    Failed(a, outcome);
    return outcome;
  }
  if (!ReadAll(b, sceneB)) {
    Failed(b, outcome);
    return outcome;
  }
  outcome.elementsA = sceneA.items.size();
  outcome.elementsB = sceneB.items.size();

  std::vector<std::string> repeated;
  FindRepeatedNames(sceneA, repeated);
  FindRepeatedNames(sceneB, repeated);
  std::sort(repeated.begin(), repeated.end());
  repeated.erase(std::unique(repeated.begin(), repeated.end()), repeated.end());
  ChooseKeys(sceneA, repeated);
  ChooseKeys(sceneB, repeated);

  // The first scene's elements by key, those of one key in document order.
  std::vector<std::uint32_t> order(sceneA.items.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = static_cast<std::uint32_t>(i);
  }
  const auto keyA = [&sceneA](std::uint32_t i) { return KeyOf(sceneA, sceneA.items[i]); };
  std::stable_sort(order.begin(), order.end(),
                   [&keyA](std::uint32_t x, std::uint32_t y) { return keyA(x) < keyA(y); });

  for (const Item& itemB : sceneB.items) {
    const Key key = KeyOf(sceneB, itemB);
    auto at = std::lower_bound(order.begin(), order.end(), key,
                               [&keyA](std::uint32_t i, const Key& k) { return keyA(i) < k; });
    while (at != order.end() && sceneA.items[*at].matched && keyA(*at) == key) {
      ++at;
    }
    if (at == order.end() || !(keyA(*at) == key)) {
      VEKSceneChange change = ChangeOf(VEKSceneChange::Added, nullptr, nullptr, &sceneB, &itemB);
      List(itemB.values, true, change.properties);
      outcome.changes.push_back(std::move(change));
      continue;
    }
    Item& itemA = sceneA.items[*at];
    itemA.matched = true;
    VEKSceneChange change = ChangeOf(VEKSceneChange::Changed, &sceneA, &itemA, &sceneB, &itemB);
    if (itemA.kind != itemB.kind) {
      change.properties.push_back(
          {"kind", VEKAttributeKindName(itemA.kind), VEKAttributeKindName(itemB.kind)});
    }
    Compare(itemA.values, itemB.values, change.properties);
    if (change.properties.empty()) {
      ++outcome.equal;
    } else {
      outcome.changes.push_back(std::move(change));
    }
  }
  for (const Item& itemA : sceneA.items) {
    if (!itemA.matched) {
      VEKSceneChange change = ChangeOf(VEKSceneChange::Removed, &sceneA, &itemA, nullptr, nullptr);
      List(itemA.values, false, change.properties);
      outcome.changes.push_back(std::move(change));
    }
  }
  return outcome;
}
