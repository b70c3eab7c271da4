#include "NeighbourTree.h"

#include <algorithm>

#include "services/WorkerPool.h"

namespace
{

// Points a leaf holds at most: a few, so that a search reads whole cache lines of candidates.
const unsigned int leafSize = 8;
// Subtrees built as separate tasks, and points searched per task.
const int buildTasks = 64;
const unsigned int searchChunk = 512;
// The distance from a source to a box is summed in doubles, the distances to points in floats;
// a box is skipped only when it is farther than the current k-th point by more than the floats'
// rounding, so no point that belongs to the answer is ever skipped.
const double boxSlack = 1.0 - 1e-5;

} // namespace

// The k best points found so far, nearest first, written straight into the caller's arrays.
struct NeighbourTree::Candidates
{
    unsigned int k;
    long long self;
    unsigned int* indices;
    float* distances;
    unsigned int found = 0;

    long long rank(unsigned int index) const { return index == self ? -1 : index; }
    bool less(float d, unsigned int i, float otherD, unsigned int otherI) const
    {
        return d < otherD || (d == otherD && rank(i) < rank(otherI));
    }
    bool mayContain(double boxDistance) const
    {
        return found < k || boxDistance * boxSlack <= distances[k - 1];
    }
    void offer(float d, unsigned int i)
    {
        unsigned int j;
        if (found < k)
        {
            j = found++;
        }
        else if (less(d, i, distances[k - 1], indices[k - 1]))
        {
            j = k - 1;
        }
        else
        {
            return;
        }
        for (; j > 0 && less(d, i, distances[j - 1], indices[j - 1]); --j)
        {
            distances[j] = distances[j - 1];
            indices[j] = indices[j - 1];
        }
        distances[j] = d;
        indices[j] = i;
    }
};

NeighbourTree::NeighbourTree(const Vector3D* positions, unsigned int count)
    : count(positions != nullptr ? count : 0)
{
    points.resize(this->count);
    for (unsigned int i = 0; i < this->count; ++i)
    {
        points[i] = {positions[i].x, positions[i].y, positions[i].z, i};
    }
    if (this->count == 0)
    {
        return;
    }
    // The deepest node: ranges halve until they fit a leaf.
    int depth = 0;
    for (unsigned int size = this->count; size > leafSize; size = (size + 1) / 2)
    {
        ++depth;
    }
    nodes.resize((std::size_t(2) << depth) - 1);

    // The top of the tree on this thread, the subtrees below it as tasks.
    struct Subtree
    {
        int node;
        unsigned int begin;
        unsigned int end;
    };
    std::vector<Subtree> level = {{0, 0, this->count}};
    while (static_cast<int>(level.size()) < buildTasks)
    {
        std::vector<Subtree> next;
        bool split = false;
        for (const Subtree& s : level)
        {
            if (s.end - s.begin <= leafSize)
            {
                next.push_back(s);
                continue;
            }
            const unsigned int middle = (s.begin + s.end) / 2;
            splitNode(s.node, s.begin, s.end);
            next.push_back({2 * s.node + 1, s.begin, middle});
            next.push_back({2 * s.node + 2, middle, s.end});
            split = true;
        }
        level.swap(next);
        if (!split)
        {
            break;
        }
    }
    WorkerPool::getInstance()->run(
        static_cast<int>(level.size()),
        [&](int task, int) { build(level[task].node, level[task].begin, level[task].end); });
}

void NeighbourTree::build(int node, unsigned int begin, unsigned int end)
{
    if (splitNode(node, begin, end))
    {
        const unsigned int middle = (begin + end) / 2;
        build(2 * node + 1, begin, middle);
        build(2 * node + 2, middle, end);
    }
}

// Splits the points of [begin, end) at their median along the widest extent; false for a leaf.
bool NeighbourTree::splitNode(int node, unsigned int begin, unsigned int end)
{
    if (end - begin <= leafSize)
    {
        nodes[node].dimension = -1;
        return false;
    }
    float low[3] = {points[begin].x, points[begin].y, points[begin].z};
    float high[3] = {low[0], low[1], low[2]};
    for (unsigned int i = begin + 1; i < end; ++i)
    {
        const float p[3] = {points[i].x, points[i].y, points[i].z};
        for (int d = 0; d < 3; ++d)
        {
            low[d] = std::min(low[d], p[d]);
            high[d] = std::max(high[d], p[d]);
        }
    }
    int dimension = 0;
    for (int d = 1; d < 3; ++d)
    {
        if (high[d] - low[d] > high[dimension] - low[dimension])
        {
            dimension = d;
        }
    }
    const auto coordinate = [dimension](const Point& p)
    { return dimension == 0 ? p.x : (dimension == 1 ? p.y : p.z); };
    const unsigned int middle = (begin + end) / 2;
    std::nth_element(points.begin() + begin, points.begin() + middle, points.begin() + end,
                     [&](const Point& a, const Point& b)
                     {
                         const float ca = coordinate(a), cb = coordinate(b);
                         return ca < cb || (ca == cb && a.index < b.index);
                     });
    nodes[node].dimension = dimension;
    nodes[node].split = coordinate(points[middle]);
    return true;
}

void NeighbourTree::search(const Vector3D& source, unsigned int k, int self, unsigned int* indices,
                           float* squaredDistances) const
{
    k = std::min(k, count);
    if (k == 0)
    {
        return;
    }
    std::vector<unsigned int> ownIndices;
    std::vector<float> ownDistances;
    if (indices == nullptr)
    {
        ownIndices.resize(k);
        indices = ownIndices.data();
    }
    if (squaredDistances == nullptr)
    {
        ownDistances.resize(k);
        squaredDistances = ownDistances.data();
    }
    Candidates best{k, self, indices, squaredDistances};
    const float q[3] = {source.x, source.y, source.z};
    double offsets[3] = {0.0, 0.0, 0.0};
    searchNode(0, 0, count, q, 0.0, offsets, best);
}

void NeighbourTree::searchNode(int node, unsigned int begin, unsigned int end, const float* q,
                               double boxDistance, double* offsets, Candidates& best) const
{
    const Node& n = nodes[node];
    if (n.dimension < 0)
    {
        for (unsigned int i = begin; i < end; ++i)
        {
            const Point& p = points[i];
            const float dx = p.x - q[0];
            const float dy = p.y - q[1];
            const float dz = p.z - q[2];
            best.offer(dx * dx + dy * dy + dz * dz, p.index);
        }
        return;
    }
    const unsigned int middle = (begin + end) / 2;
    const double difference = static_cast<double>(q[n.dimension]) - n.split;
    const bool lowFirst = difference < 0.0;
    if (lowFirst)
    {
        searchNode(2 * node + 1, begin, middle, q, boxDistance, offsets, best);
    }
    else
    {
        searchNode(2 * node + 2, middle, end, q, boxDistance, offsets, best);
    }
    // The far side lies at least |difference| away along the split coordinate.
    const double old = offsets[n.dimension];
    const double farDistance = boxDistance - old * old + difference * difference;
    if (!best.mayContain(farDistance))
    {
        return;
    }
    offsets[n.dimension] = difference;
    if (lowFirst)
    {
        searchNode(2 * node + 2, middle, end, q, farDistance, offsets, best);
    }
    else
    {
        searchNode(2 * node + 1, begin, middle, q, farDistance, offsets, best);
    }
    offsets[n.dimension] = old;
}

void NeighbourTree::searchAll(unsigned int k, unsigned int* indices, float* squaredDistances) const
{
    k = std::min(k, count);
    if (k == 0)
    {
        return;
    }
    // Points in tree order: consecutive searches walk the same part of the tree.
    const int tasks = static_cast<int>((count + searchChunk - 1) / searchChunk);
    WorkerPool::getInstance()->run(
        tasks,
        [&](int task, int)
        {
            std::vector<float> scratch(squaredDistances == nullptr ? k : 0);
            const unsigned int begin = static_cast<unsigned int>(task) * searchChunk;
            const unsigned int end = std::min(count, begin + searchChunk);
            for (unsigned int s = begin; s < end; ++s)
            {
                const Point& p = points[s];
                const std::size_t row = static_cast<std::size_t>(p.index) * k;
                float* distances =
                    squaredDistances != nullptr ? squaredDistances + row : scratch.data();
                search(Vector3D(p.x, p.y, p.z), k, static_cast<int>(p.index), indices + row,
                       distances);
            }
        });
}

std::vector<unsigned int> NeighbourTree::getTreeOrder() const
{
    std::vector<unsigned int> order(count);
    for (unsigned int s = 0; s < count; ++s)
    {
        order[s] = points[s].index;
    }
    return order;
}
