#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

/// Keeps the nodes of a map's erased entries for its next insertions, so a std::map or std::unordered_map
/// whose size goes up and down all through play stops asking the heap for memory once it has held its
/// most entries. Entries go in and out through the stock; reading the map is as usual. The stock makes room
/// for every node when the map grows past its most entries, so an Erase never allocates either.
template <class Map>
class NodeStock {
  public:
    using Key = typename Map::key_type;
    using Value = typename Map::mapped_type;

    /// Inserts `value` under `key`, or assigns it to the entry already there.
    typename Map::iterator Put(Map& map, const Key& key, Value value) {
        if (auto it = map.find(key); it != map.end()) {
            it->second = std::move(value);
            return it;
        }
        if (spare_.empty()) {
            const auto it = map.emplace(key, std::move(value)).first;
            if (spare_.capacity() < map.size()) spare_.reserve(2 * map.size());
            return it;
        }
        typename Map::node_type node = std::move(spare_.back());
        spare_.pop_back();
        node.key() = key;
        node.mapped() = std::move(value);
        return map.insert(std::move(node)).position;
    }
    void Erase(Map& map, typename Map::iterator it) { spare_.push_back(map.extract(it)); }
    /// Makes nodes ahead, up to `count` in stock, so a map that never holds more entries than that asks the
    /// heap for nothing once play is under way.
    void Reserve(std::size_t count) {
        if (spare_.capacity() < count) spare_.reserve(count);
        Map scratch;
        while (spare_.size() < count) {
            scratch.emplace(Key{}, Value{});
            spare_.push_back(scratch.extract(scratch.begin()));
        }
    }
    std::size_t stocked() const { return spare_.size(); }
    /// False when there was no entry under `key`.
    bool Erase(Map& map, const Key& key) {
        const auto it = map.find(key);
        if (it == map.end()) return false;
        Erase(map, it);
        return true;
    }

  private:
    std::vector<typename Map::node_type> spare_;
};

}  // namespace engine
