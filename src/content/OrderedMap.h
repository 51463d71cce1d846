#pragma once
// A map that keeps its entries in insertion order (the content tables' row order) and answers
// lookups by key. Values are shared so that a record handed to a screen stays valid when the
// table is reloaded.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvella {

template <class V>
class OrderedMap {
public:
    using Entry = std::pair<std::string, std::shared_ptr<V>>;

    // Adds a new key; answers false (and keeps the first value) when the key is already there.
    bool Add(std::string key, std::shared_ptr<V> value) {
        if (_index.count(key)) return false;
        _index.emplace(key, _entries.size());
        _entries.emplace_back(std::move(key), std::move(value));
        return true;
    }
    std::shared_ptr<V> Get(std::string_view key) const {
        auto it = _index.find(std::string(key));
        return it == _index.end() ? nullptr : _entries[it->second].second;
    }
    bool Contains(std::string_view key) const { return _index.count(std::string(key)) != 0; }
    size_t Count() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    void Clear() {
        _entries.clear();
        _index.clear();
    }
    const std::vector<Entry>& Entries() const { return _entries; }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
    std::unordered_map<std::string, size_t> _index;
};

}  // namespace orvella
