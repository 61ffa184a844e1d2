// SPDX-License-Identifier: MIT
#include "VEKSceneDiff.h"

#include "VEKKeyedHash.h"

#include <charconv>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace {

// What a reader read, without the record: the part of a readout that is compared, packed
// small, since elements wait for their match in this form. The readers give colour components
// and alpha of 0..255 and codes from their tables (a width index up to 63), so 8 and 16 bits
// hold them.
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

// True when every field is the same, which makes every text the same; values that differ in a
// field may still print the same (a colour reset over different components) and are left to
// the texts.
bool SameFields(const Values& x, const Values& y) {
  return x.result == y.result && x.colorSet == y.colorSet && x.colorReset == y.colorReset &&
         x.opacitySet == y.opacitySet && x.lineTypeSet == y.lineTypeSet &&
         x.widthSet == y.widthSet && x.symbolSet == y.symbolSet && x.showSet == y.showSet &&
         x.pickSet == y.pickSet && x.red == y.red && x.green == y.green && x.blue == y.blue &&
         x.alpha == y.alpha && x.lineType == y.lineType && x.width == y.width &&
         x.symbol == y.symbol && x.show == y.show && x.pick == y.pick;
}

// The readout that `values` were taken from, as far as the comparison keeps it.
VEKReadout ReadoutOf(const Values& values) {
  VEKReadout readout;
  readout.result = values.result;
  readout.colorSet = values.colorSet;
  readout.colorReset = values.colorReset;
  readout.red = values.red;
  readout.green = values.green;
  readout.blue = values.blue;
  readout.opacitySet = values.opacitySet;
  readout.alpha = values.alpha;
  readout.lineTypeSet = values.lineTypeSet;
  readout.lineType = values.lineType;
  readout.widthSet = values.widthSet;
  readout.width = values.width;
  readout.symbolSet = values.symbolSet;
  readout.symbol = values.symbol;
  readout.showSet = values.showSet;
  readout.show = values.show;
  readout.pickSet = values.pickSet;
  readout.pick = values.pick;
  return readout;
}

// Adds `name` to `changes` when `a` and `b` differ. Texts are made from the values alone, as
// dump prints them ("" where the reader did not set the property), so equal texts mean equal
// values.
void CompareText(const char* name, std::string a, std::string b,
                 std::vector<VEKScenePropertyChange>& changes) {
  if (a != b) {
    changes.push_back({name, std::move(a), std::move(b)});
  }
}

void Compare(const Values& before, const Values& after,
             std::vector<VEKScenePropertyChange>& changes) {
  const VEKReadout first = ReadoutOf(before);
  const VEKReadout second = ReadoutOf(after);
  CompareText("result", VEKResultName(first.result), VEKResultName(second.result), changes);
  for (const VEKReadProperty property : READ_PROPERTIES_S) {
    CompareText(VEKReadPropertyName(property), VEKReadPropertyText(first, property),
                VEKReadPropertyText(second, property), changes);
  }
}

// What an added or removed element read: each property set, and the result unless S_OK.
void List(const Values& values, bool added, std::vector<VEKScenePropertyChange>& changes) {
  const VEKReadout readout = ReadoutOf(values);
  const auto add = [&changes, added](const char* name, std::string text) {
    changes.push_back(added ? VEKScenePropertyChange{name, "", std::move(text)}
                            : VEKScenePropertyChange{name, std::move(text), ""});
  };
  if (values.result != S_OK) {
    add("result", VEKResultName(values.result));
  }
  for (const VEKReadProperty property : READ_PROPERTIES_S) {
    std::string text = VEKReadPropertyText(readout, property);
    if (!text.empty()) {
      add(VEKReadPropertyName(property), std::move(text));
    }
  }
}

// One attribute element as the comparison keeps it: no parsed element.
struct Item {
  std::string path;
  std::string object; // the owner's name when matched by it; empty when matched by path
  VEKAttributeKind kind = VEKAttributeKind::General;
  VEKXmlPlace place;
  Values values;
};

// Appends the steps of `path` below its first `steps` steps, counted in the whole path: all of
// them up to the most a shortened path keeps at its end, else those last ones after a step
// "...N" that counts the others, so that an element below a named object keeps its key
// wherever the object stands and however the path above it was shortened.
void AppendStepsBelow(const std::string& path, std::size_t steps, std::string& key) {
  constexpr std::size_t HEAD_S = VEKSceneReader::PATH_HEAD_STEPS_S;
  constexpr std::size_t TAIL_S = VEKSceneReader::PATH_TAIL_STEPS_S;
  std::size_t slashes = 0;
  std::size_t elision = path.size(); // where the step HEAD_S + 1 starts
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (path[at] == '/' && slashes++ == HEAD_S) {
      elision = at;
    }
  }
  std::uint64_t left = 0; // steps left out of a shortened path
  if (elision + 4 < path.size() && path.compare(elision, 4, "/...") == 0) {
    std::from_chars(path.data() + elision + 4, path.data() + path.size(), left);
  }
  const std::size_t whole = slashes + (left == 0 ? 0 : left - 1);
  const std::size_t below = whole > steps ? whole - steps : 0;
  const std::size_t kept = below < TAIL_S ? below : TAIL_S;
  if (below > kept) {
    key += "/...";
    key += std::to_string(below - kept);
  }
  std::size_t from = path.size();
  for (std::size_t seen = 0; seen < kept && from != 0;) {
    seen += path[--from] == '/';
  }
  key.append(path, from, std::string::npos);
}

// Takes `element` into `item` and its key into `key`, both assigned in place. An owned element
// keys by '\0', the owner's name, '\0' and the path below the owner (no XML text holds a NUL,
// and a path starts with '/'); any other by its whole path.
void Take(const VEKSceneElement& element, Item& item, std::string& key) {
  // The root's name owns no element for matching: a scene renamed is the same scene.
  const bool owned = !element.owner.empty() && element.ownerSteps > 1;
  item.path = element.path;
  item.kind = element.kind;
  item.place = element.place;
  item.values = ValuesOf(VEKReadElement(element.kind, *element.element));
  if (owned) {
    item.object = element.owner;
    key.assign(1, '\0');
    key += element.owner;
    key += '\0';
    AppendStepsBelow(element.path, element.ownerSteps, key);
  } else {
    item.object.clear();
    key = element.path;
  }
}

// The elements of one scene that wait for a match: by key, each key's oldest first, and in
// document order. Entries are reused, so that their texts keep their room.
class Waiting {
public:
  static constexpr std::size_t NONE_S = static_cast<std::size_t>(-1);

  // One waiting element.
  struct Entry {
    Item item;
    std::uint64_t slot = 0;       // the place of its result in the output, for the second scene
    std::size_t sameKey = NONE_S; // the next one with its key
    std::size_t before = NONE_S;  // the one before it in document order
    std::size_t after = NONE_S;   // the one after it
  };

  bool Empty() const { return first_ == NONE_S; }
  Entry& At(std::size_t index) { return entries_[index]; }

  // Keeps a copy of `item` with `key`, the last of its key and of all.
  void Put(const std::string& key, const Item& item, std::uint64_t slot) {
    std::size_t index = entries_.size();
    if (free_.empty()) {
      entries_.emplace_back();
    } else {
      index = free_.back();
      free_.pop_back();
    }
    Entry& entry = entries_[index];
    entry.item.path = item.path;
    entry.item.object = item.object;
    entry.item.kind = item.kind;
    entry.item.place = item.place;
    entry.item.values = item.values;
    entry.slot = slot;
    entry.sameKey = NONE_S;
    entry.before = last_;
    entry.after = NONE_S;
    (last_ == NONE_S ? first_ : entries_[last_].after) = index;
    last_ = index;
    const auto [at, added] = byKey_.try_emplace(key, Fifo{index, index});
    if (!added) {
      entries_[at->second.last].sameKey = index;
      at->second.last = index;
    }
  }

  // Takes out the oldest with `key`, which stays readable until Release; NONE_S when none.
  std::size_t Take(const std::string& key) {
    if (Empty()) {
      return NONE_S;
    }
    const auto at = byKey_.find(key);
    if (at == byKey_.end()) {
      return NONE_S;
    }
    const std::size_t index = at->second.first;
    Entry& entry = entries_[index];
    if (entry.sameKey == NONE_S) {
      byKey_.erase(at);
    } else {
      at->second.first = entry.sameKey;
    }
    (entry.before == NONE_S ? first_ : entries_[entry.before].after) = entry.after;
    (entry.after == NONE_S ? last_ : entries_[entry.after].before) = entry.before;
    return index;
  }
  void Release(std::size_t index) { free_.push_back(index); }

  // Hands each to `use` in document order, then forgets them all.
  template <class Use> void Drain(Use&& use) {
    for (std::size_t index = first_; index != NONE_S; index = entries_[index].after) {
      use(entries_[index]);
      free_.push_back(index);
    }
    first_ = last_ = NONE_S;
    byKey_.clear();
  }

private:
  // A key's waiting elements, oldest first, linked by `sameKey`.
  struct Fifo {
    std::size_t first;
    std::size_t last;
  };
  std::vector<Entry> entries_;
  std::vector<std::size_t> free_;
  std::unordered_map<std::string, Fifo, VEKKeyedTextHash> byKey_;
  std::size_t first_ = NONE_S;
  std::size_t last_ = NONE_S;
};

void Describe(VEKSceneChange& change, VEKSceneChange::What what, const Item* a, const Item* b) {
  change.what = what;
  const Item& item = b != nullptr ? *b : *a;
  change.kind = item.kind;
  change.object = item.object;
  change.pathA.clear();
  change.pathB.clear();
  change.placeA = VEKXmlPlace();
  change.placeB = VEKXmlPlace();
  if (a != nullptr) {
    change.pathA = a->path;
    change.placeA = a->place;
  }
  if (b != nullptr) {
    change.pathB = b->path;
    change.placeB = b->place;
  }
  change.properties.clear();
}

// One scene read on a thread of its own and handed over a batch of elements at a time, so that
// the two scenes are parsed side by side while the lockstep takes their elements in order. The
// batches are reused, so that their texts keep their room.
class Feed {
public:
  explicit Feed(VEKSceneReader& reader) : reader_(reader) {
    reader_.SetPaths(true);
    thread_ = std::thread([this] { Produce(); });
  }
  ~Feed() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    room_.notify_all();
    thread_.join();
  }
  Feed(const Feed&) = delete;
  Feed& operator=(const Feed&) = delete;

  // The next element and its key, valid until the next call; false at the end of the scene or
  // on a fault (the reader's status tells which). Rethrows what the reading thread threw.
  bool Next(const Item*& item, const std::string*& key) {
    while (batch_ == nullptr || at_ == batch_->count) {
      if (!Advance()) {
        return false;
      }
    }
    item = &batch_->items[at_];
    key = &batch_->keys[at_];
    ++at_;
    return true;
  }

private:
  static constexpr std::size_t BATCH_S = 512;   // elements a batch
  static constexpr std::uint64_t BATCHES_S = 4; // batches read ahead at most

  struct Batch {
    std::vector<Item> items = std::vector<Item>(BATCH_S);
    std::vector<std::string> keys = std::vector<std::string>(BATCH_S);
    std::size_t count = 0;
  };

  void Produce() {
    try {
      VEKSceneElement element;
      for (bool more = true; more;) {
        Batch* batch = nullptr;
        {
          std::unique_lock<std::mutex> lock(mutex_);
          room_.wait(lock, [this] { return stop_ || produced_ - consumed_ < BATCHES_S; });
          if (stop_) {
            return;
          }
          batch = &batches_[produced_ % BATCHES_S];
        }
        batch->count = 0;
        while (batch->count < BATCH_S && (more = reader_.Next(element))) {
          Take(element, batch->items[batch->count], batch->keys[batch->count]);
          ++batch->count;
        }
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          ++produced_;
          ended_ = !more;
        }
        ready_.notify_one();
      }
    } catch (...) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        error_ = std::current_exception();
        ended_ = true;
      }
      ready_.notify_one();
    }
  }

  // Gives the batch in hand back and takes the next; false when there is none.
  bool Advance() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (batch_ != nullptr) {
      batch_ = nullptr;
      ++consumed_;
      room_.notify_one();
    }
    ready_.wait(lock, [this] { return produced_ > consumed_ || ended_; });
    if (produced_ > consumed_) {
      batch_ = &batches_[consumed_ % BATCHES_S];
      at_ = 0;
      return true;
    }
    if (error_) {
      std::rethrow_exception(error_);
    }
    return false;
  }

  VEKSceneReader& reader_;
  Batch batches_[BATCHES_S];
  std::mutex mutex_;
  std::condition_variable ready_; // a batch was filled, or the scene ended
  std::condition_variable room_;  // a batch was given back, or the reading is to stop
  std::uint64_t produced_ = 0;    // batches filled so far
  std::uint64_t consumed_ = 0;    // batches given back so far
  bool ended_ = false;            // the reader gave its last element
  bool stop_ = false;             // the lockstep is done with the scene
  std::exception_ptr error_;      // what the reading thread threw
  Batch* batch_ = nullptr;        // the batch in hand
  std::size_t at_ = 0;            // its next element
  std::thread thread_;            // last, so that it starts with everything above made
};

// Both scenes read in lockstep, an element of each at a time. An element first meets the
// oldest one of the other scene waiting with its key; failing both, the two new ones match when
// their keys are equal; what is left waits. The second scene's results are handed out in its
// order as their places settle, so that only its waiting elements hold the output back.
class Lockstep {
public:
  Lockstep(VEKSceneReader& a, VEKSceneReader& b,
           const std::function<void(const VEKSceneChange&)>& onChange)
      : a_(a), b_(b), onChange_(onChange) {}

  VEKSceneDiffOutcome Run() {
    Feed feedA(a_);
    Feed feedB(b_);
    bool endA = false;
    bool endB = false;
    for (;;) {
      const bool gotA = !endA && feedA.Next(itemA_, keyA_);
      if (!gotA && !endA) {
        if (a_.Status() != VEKSceneStatus::Loaded) {
          return Failed(a_);
        }
        endA = true;
        EndOfA();
      }
      const bool gotB = !endB && feedB.Next(itemB_, keyB_);
      if (!gotB && !endB) {
        if (b_.Status() != VEKSceneStatus::Loaded) {
          return Failed(b_);
        }
        endB = true;
      }
      if (!gotA && !gotB) {
        break;
      }
      outcome_.elementsA += gotA ? 1 : 0;
      outcome_.elementsB += gotB ? 1 : 0;
      if (gotA && gotB) {
        Step();
      } else if (gotB) {
        StepB();
      } else {
        StepA();
      }
      HandOut();
    }
    waitingA_.Drain([this](Waiting::Entry& entry) { Removed(entry.item); });
    return outcome_;
  }

private:
  void Step() {
    bool matchedA = false;
    bool matchedB = false;
    const std::size_t a = waitingA_.Take(*keyB_);
    if (a != Waiting::NONE_S) {
      SettleNew(Pair(waitingA_.At(a).item, *itemB_, change_), change_);
      waitingA_.Release(a);
      matchedB = true;
    }
    const std::size_t b = waitingB_.Take(*keyA_);
    if (b != Waiting::NONE_S) {
      SettleWaiting(waitingB_.At(b), itemA_);
      waitingB_.Release(b);
      matchedA = true;
    }
    if (!matchedA && !matchedB && *keyA_ == *keyB_) {
      SettleNew(Pair(*itemA_, *itemB_, change_), change_);
      return;
    }
    if (!matchedA) {
      waitingA_.Put(*keyA_, *itemA_, 0);
    }
    if (!matchedB) {
      waitingB_.Put(*keyB_, *itemB_, firstSlot_ + slots_.size());
      slots_.emplace_back();
    }
  }

  // The first scene has ended: the new element of the second matches a waiting one or is added.
  void StepB() {
    const std::size_t a = waitingA_.Take(*keyB_);
    if (a != Waiting::NONE_S) {
      SettleNew(Pair(waitingA_.At(a).item, *itemB_, change_), change_);
      waitingA_.Release(a);
      return;
    }
    Describe(change_, VEKSceneChange::Added, nullptr, itemB_);
    List(itemB_->values, true, change_.properties);
    SettleNew(true, change_);
  }

  // The second scene has ended: the new element of the first matches a waiting one or is
  // removed, listed at once when nothing of the second waits any more.
  void StepA() {
    const std::size_t b = waitingB_.Take(*keyA_);
    if (b != Waiting::NONE_S) {
      SettleWaiting(waitingB_.At(b), itemA_);
      waitingB_.Release(b);
      return;
    }
    if (waitingB_.Empty()) {
      HandOut();
      waitingA_.Drain([this](Waiting::Entry& entry) { Removed(entry.item); });
      Removed(*itemA_);
      return;
    }
    waitingA_.Put(*keyA_, *itemA_, 0);
  }

  // No element of the first scene is left to match: what waits of the second is added.
  void EndOfA() {
    waitingB_.Drain([this](Waiting::Entry& entry) { SettleWaiting(entry, nullptr); });
    HandOut();
  }

  // Describes a matched pair into `change`; false when they read the same (counted equal).
  bool Pair(const Item& a, const Item& b, VEKSceneChange& change) {
    if (a.kind == b.kind && SameFields(a.values, b.values)) {
      ++outcome_.equal;
      return false;
    }
    Describe(change, VEKSceneChange::Changed, &a, &b);
    if (a.kind != b.kind) {
      change.properties.push_back(
          {"kind", VEKAttributeKindName(a.kind), VEKAttributeKindName(b.kind)});
    }
    Compare(a.values, b.values, change.properties);
    if (change.properties.empty()) {
      ++outcome_.equal;
      return false;
    }
    return true;
  }

  // The result of the newest element of the second scene: handed out now when nothing before
  // it waits, else queued behind what does.
  void SettleNew(bool changed, const VEKSceneChange& change) {
    if (!changed) {
      return;
    }
    if (slots_.empty()) {
      onChange_(change);
      return;
    }
    slots_.emplace_back();
    slots_.back().waiting = false;
    slots_.back().changed = true;
    slots_.back().change = change;
  }

  // The result of a waiting element of the second scene, matched with `a` or (null) added.
  void SettleWaiting(Waiting::Entry& entry, const Item* a) {
    Slot& slot = slots_[entry.slot - firstSlot_];
    slot.waiting = false;
    if (a != nullptr) {
      slot.changed = Pair(*a, entry.item, slot.change);
      return;
    }
    Describe(slot.change, VEKSceneChange::Added, nullptr, &entry.item);
    List(entry.item.values, true, slot.change.properties);
    slot.changed = true;
  }

  void Removed(const Item& a) {
    Describe(change_, VEKSceneChange::Removed, &a, nullptr);
    List(a.values, false, change_.properties);
    onChange_(change_);
  }

  // Hands out the settled results at the head of the queue.
  void HandOut() {
    while (!slots_.empty() && !slots_.front().waiting) {
      if (slots_.front().changed) {
        onChange_(slots_.front().change);
      }
      slots_.pop_front();
      ++firstSlot_;
    }
  }

  VEKSceneDiffOutcome Failed(const VEKSceneReader& reader) {
    outcome_.status = reader.Status();
    outcome_.failed = reader.Name();
    outcome_.message = reader.Message();
    return outcome_;
  }

  // The result of an element of the second scene, in its order.
  struct Slot {
    bool waiting = true;  // its element waits for a match
    bool changed = false; // `change` is to be handed out
    VEKSceneChange change;
  };

  VEKSceneReader& a_;
  VEKSceneReader& b_;
  const std::function<void(const VEKSceneChange&)>& onChange_;
  VEKSceneDiffOutcome outcome_;
  // The new element of each scene and its key, from its feed.
  const Item* itemA_ = nullptr;
  const Item* itemB_ = nullptr;
  const std::string* keyA_ = nullptr;
  const std::string* keyB_ = nullptr;
  VEKSceneChange change_; // the change being described
  Waiting waitingA_;
  Waiting waitingB_;
  std::deque<Slot> slots_;
  std::uint64_t firstSlot_ = 0; // the number of the slot at the head of the queue
};

} // namespace

std::vector<VEKScenePropertyChange> VEKCompareReadouts(const VEKReadout& before,
                                                       const VEKReadout& after) {
  std::vector<VEKScenePropertyChange> changes;
  Compare(ValuesOf(before), ValuesOf(after), changes);
  return changes;
}

VEKSceneDiffOutcome VEKCompareScenes(VEKSceneReader& a, VEKSceneReader& b,
                                     const std::function<void(const VEKSceneChange&)>& onChange) {
  return Lockstep(a, b, onChange).Run();
}

const char* VEKSceneChangeName(VEKSceneChange::What what) {
  switch (what) {
  case VEKSceneChange::Changed:
    return "changed";
  case VEKSceneChange::Added:
    return "added";
  case VEKSceneChange::Removed:
    return "removed";
  }
  return "";
}

VEKSceneDiffOutcome VEKCompareScenes(VEKSceneReader& a, VEKSceneReader& b) {
  std::vector<VEKSceneChange> changes;
  VEKSceneDiffOutcome outcome = VEKCompareScenes(
      a, b, [&changes](const VEKSceneChange& change) { changes.push_back(change); });
  if (outcome.status == VEKSceneStatus::Loaded) {
    outcome.changes = std::move(changes);
  }
  return outcome;
}
