// DescriptorIndex: the nearest neighbours of binary feature descriptors (ORB's 256 bits) among
// every loaded target's at once — tens of thousands of rows — fast enough to match a whole frame
// in a few milliseconds on one core.
//
// Trees of cluster centres (k-majority: a cluster's centre holds the majority of its members'
// bits), searched together best bin first: down to the nearest leaf, then on to the leaves whose
// centres came next closest in any tree, until a budget of rows has been compared. An approximate
// search — the nearest row is sometimes missed, as with any such index — which the tracker's ratio
// test and RANSAC tolerate. Built deterministically (a fixed seed), so results repeat run after
// run.
//
// Not thread-safe for Build; Search is const and may run on any thread once built.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace engine::ar {

class DescriptorIndex {
public:
    // `descriptors`: CV_8U rows of 32 bytes (ORB). Any other shape leaves the index empty.
    void Build(const cv::Mat& descriptors);
    bool Empty() const { return _rows.empty(); }
    std::size_t Size() const { return _rows.size(); }

    // For every query row, up to `k` rows of the index, nearest first, as DMatch (queryIdx,
    // trainIdx, distance in bits). `budget`: rows compared per query, at least one leaf's.
    void Search(const cv::Mat& queries, int k, int budget,
                std::vector<std::vector<cv::DMatch>>& matches) const;

private:
    using Bits = std::array<std::uint64_t, 4>;
    // The children's centres and a leaf's rows are held in the node, side by side, so that a
    // search reads them in one sweep of memory.
    struct Node {
        std::vector<int> children;  // node indices; empty for a leaf
        std::vector<Bits> centres;  // of the children, in the same order
        std::vector<int> rows;      // a leaf's rows
        std::vector<Bits> rowBits;  // and their descriptors
    };

    static Bits RowBits(const cv::Mat& descriptors, int row);
    static int Distance(const Bits& a, const Bits& b);
    int BuildNode(std::vector<int> rows, int depth, std::uint64_t& seed);
    void MakeLeaf(Node& leaf, std::vector<int> rows) const;

    std::vector<Bits> _rows;
    std::vector<Node> _nodes;
    std::vector<int> _roots;  // one per tree
};

}  // namespace engine::ar
