#include "engine/ar/DescriptorIndex.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <functional>
#include <queue>
#include <random>
#include <utility>

namespace engine::ar {

namespace {

constexpr int DESCRIPTOR_BYTES = 32;
// Sixteen children per node and leaves of up to 24 rows: twenty targets' fifty thousand rows
// make a tree four levels deep. Wider nodes cost more per level, larger leaves more per leaf,
// and neither found more within the same time.
constexpr std::size_t BRANCHING = 16;
constexpr std::size_t LEAF_SIZE = 24;
constexpr int ITERATIONS = 4;
// Two trees, each split from its own random centres: a row that one tree puts behind the
// wrong centre the other often does not. Searched together, they find the nearest row about
// half as often again as one tree with the same budget.
constexpr int TREES = 2;
// Rows that stay together however they are split (identical descriptors) end as a leaf here.
constexpr int MAX_DEPTH = 12;
constexpr std::uint64_t SEED = 20270103;

}  // namespace

// Counting bits is most of the work: on x86-64 the hot functions come in two builds, one with the
// POPCNT instruction (every x86-64 processor of the last fifteen years) chosen at load time, and
// one for the baseline. Elsewhere the compiler's own bit count is used.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define POPCNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define POPCNT_CLONES
#endif

DescriptorIndex::Bits DescriptorIndex::RowBits(const cv::Mat& descriptors, int row) {
    Bits bits;
    std::memcpy(bits.data(), descriptors.ptr(row), DESCRIPTOR_BYTES);
    return bits;
}

inline int DescriptorIndex::Distance(const Bits& a, const Bits& b) {
    return std::popcount(a[0] ^ b[0]) + std::popcount(a[1] ^ b[1]) + std::popcount(a[2] ^ b[2]) +
           std::popcount(a[3] ^ b[3]);
}

void DescriptorIndex::Build(const cv::Mat& descriptors) {
    _rows.clear();
    _nodes.clear();
    _roots.clear();
    if (descriptors.empty() || descriptors.type() != CV_8U || descriptors.cols != DESCRIPTOR_BYTES)
        return;
    _rows.reserve(static_cast<std::size_t>(descriptors.rows));
    for (int r = 0; r < descriptors.rows; ++r) _rows.push_back(RowBits(descriptors, r));
    std::vector<int> all(_rows.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    std::uint64_t seed = SEED;
    for (int tree = 0; tree < TREES; ++tree) _roots.push_back(BuildNode(all, 0, seed));
}

void DescriptorIndex::MakeLeaf(Node& leaf, std::vector<int> rows) const {
    leaf.rowBits.clear();
    for (int row : rows) leaf.rowBits.push_back(_rows[static_cast<std::size_t>(row)]);
    leaf.rows = std::move(rows);
}

POPCNT_CLONES int DescriptorIndex::BuildNode(std::vector<int> rows, int depth,
                                             std::uint64_t& seed) {
    const int index = static_cast<int>(_nodes.size());
    _nodes.emplace_back();
    if (rows.size() <= LEAF_SIZE || depth >= MAX_DEPTH) {
        MakeLeaf(_nodes.back(), std::move(rows));
        return index;
    }
    // k-majority: centres start at distinct random members, then each becomes the bitwise
    // majority of the rows nearest to it.
    std::mt19937_64 random(seed++);
    std::vector<int> picks = rows;
    std::shuffle(picks.begin(), picks.end(), random);
    std::vector<Bits> centres;
    for (std::size_t i = 0; i < picks.size() && centres.size() < BRANCHING; ++i) {
        const Bits& candidate = _rows[static_cast<std::size_t>(picks[i])];
        if (std::find(centres.begin(), centres.end(), candidate) == centres.end())
            centres.push_back(candidate);
    }
    std::vector<int> nearest(rows.size(), 0);
    auto assign = [&] {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Bits& row = _rows[static_cast<std::size_t>(rows[i])];
            int best = 0, bestDistance = Distance(row, centres[0]);
            for (int c = 1; c < static_cast<int>(centres.size()); ++c) {
                const int d = Distance(row, centres[static_cast<std::size_t>(c)]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = c;
                }
            }
            nearest[i] = best;
        }
    };
    for (int iteration = 0; iteration < ITERATIONS; ++iteration) {
        assign();
        std::vector<std::array<int, DESCRIPTOR_BYTES * 8>> counts(centres.size());
        std::vector<int> members(centres.size(), 0);
        for (auto& c : counts) c.fill(0);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Bits& row = _rows[static_cast<std::size_t>(rows[i])];
            auto& count = counts[static_cast<std::size_t>(nearest[i])];
            ++members[static_cast<std::size_t>(nearest[i])];
            for (int word = 0; word < 4; ++word)
                for (std::uint64_t bits = row[static_cast<std::size_t>(word)]; bits;
                     bits &= bits - 1)
                    ++count[static_cast<std::size_t>(word * 64 + std::countr_zero(bits))];
        }
        for (std::size_t c = 0; c < centres.size(); ++c) {
            if (members[c] == 0) continue;  // keeps its old centre; may win rows next time
            Bits majority{};
            for (int bit = 0; bit < DESCRIPTOR_BYTES * 8; ++bit)
                if (2 * counts[c][static_cast<std::size_t>(bit)] > members[c])
                    majority[static_cast<std::size_t>(bit / 64)] |= std::uint64_t{1} << (bit % 64);
            centres[c] = majority;
        }
    }
    assign();
    std::vector<std::vector<int>> groups(centres.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        groups[static_cast<std::size_t>(nearest[i])].push_back(rows[i]);
    const auto filled = std::count_if(groups.begin(), groups.end(),
                                      [](const std::vector<int>& g) { return !g.empty(); });
    if (filled < 2) {  // the rows cannot be told apart: one leaf
        MakeLeaf(_nodes[static_cast<std::size_t>(index)], std::move(rows));
        return index;
    }
    for (std::size_t c = 0; c < groups.size(); ++c) {
        if (groups[c].empty()) continue;
        // BuildNode grows _nodes: no reference into it is held across the call.
        const int child = BuildNode(std::move(groups[c]), depth + 1, seed);
        Node& node = _nodes[static_cast<std::size_t>(index)];
        node.children.push_back(child);
        node.centres.push_back(centres[c]);
    }
    return index;
}

POPCNT_CLONES void DescriptorIndex::Search(const cv::Mat& queries, int k, int budget,
                                           std::vector<std::vector<cv::DMatch>>& matches) const {
    matches.clear();
    if (queries.empty() || queries.type() != CV_8U || queries.cols != DESCRIPTOR_BYTES) return;
    matches.resize(static_cast<std::size_t>(queries.rows));
    if (_nodes.empty() || k < 1) return;
    // The branches left for later, sorted, nearest last. A search within a budget of a few
    // leaves comes back to the nearest few branches only: it keeps PENDING of them, which costs
    // far less than a heap of all. A budget past every row keeps them all (an exact search).
    constexpr std::size_t PENDING = 16;
    const std::size_t keep =
        static_cast<std::size_t>(budget) >= _rows.size() ? _nodes.size() : PENDING;
    struct Entry {
        int distance;
        int node;
    };
    std::vector<Entry> pending;
    pending.reserve(std::min(keep, _nodes.size()) + 1);
    auto push = [&pending, keep](int distance, int node) {
        if (pending.size() == keep) {
            if (distance >= pending.front().distance) return;
            pending.erase(pending.begin());  // the farthest goes
        }
        auto at = pending.end();
        while (at != pending.begin() && (at - 1)->distance < distance) --at;
        pending.insert(at, Entry{distance, node});
    };
    for (int q = 0; q < queries.rows; ++q) {
        const Bits query = RowBits(queries, q);
        std::vector<cv::DMatch>& best = matches[static_cast<std::size_t>(q)];
        pending.clear();
        for (int root : _roots) push(0, root);
        int compared = 0;
        while (!pending.empty() && (compared < budget || best.empty())) {
            int node = pending.back().node;
            pending.pop_back();
            // Down to the nearest leaf, leaving the other branches for later.
            while (!_nodes[static_cast<std::size_t>(node)].children.empty()) {
                const Node& n = _nodes[static_cast<std::size_t>(node)];
                int nearest = 0, nearestDistance = Distance(query, n.centres[0]);
                for (std::size_t c = 1; c < n.centres.size(); ++c) {
                    const int d = Distance(query, n.centres[c]);
                    if (d < nearestDistance) {
                        push(nearestDistance, n.children[static_cast<std::size_t>(nearest)]);
                        nearest = static_cast<int>(c);
                        nearestDistance = d;
                    } else {
                        push(d, n.children[c]);
                    }
                }
                node = n.children[static_cast<std::size_t>(nearest)];
            }
            const Node& leaf = _nodes[static_cast<std::size_t>(node)];
            for (std::size_t i = 0; i < leaf.rows.size(); ++i) {
                const int row = leaf.rows[i];
                const float d = static_cast<float>(Distance(query, leaf.rowBits[i]));
                if (static_cast<int>(best.size()) == k && d >= best.back().distance) continue;
                // Every tree holds every row: one found before is not a new neighbour.
                if (std::any_of(best.begin(), best.end(),
                                [row](const cv::DMatch& m) { return m.trainIdx == row; }))
                    continue;
                if (static_cast<int>(best.size()) == k) best.pop_back();
                const auto at = std::upper_bound(
                    best.begin(), best.end(), d,
                    [](float value, const cv::DMatch& m) { return value < m.distance; });
                best.insert(at, cv::DMatch(q, row, d));
            }
            compared += static_cast<int>(leaf.rows.size());
        }
        assert(static_cast<int>(best.size()) <= k);
    }
}

}  // namespace engine::ar
