#include "NormalOrienter.h"

#include <cmath>
#include <limits>
#include <queue>
#include <vector>

#include "ScanProgress.h"

namespace
{

// Both directions of every neighbour pair, as lists per point.
struct Adjacency
{
    std::vector<std::size_t> offsets;
    std::vector<int> targets;

    Adjacency(const NeighbourGraph& graph, std::size_t n) : offsets(n + 1, 0)
    {
        const int k = graph.getK();
        for (std::size_t i = 0; i < n; ++i)
        {
            for (int j = 0; j < k; ++j)
            {
                const int other = graph.neighbours(i)[j];
                if (other >= 0)
                {
                    ++offsets[i + 1];
                    ++offsets[static_cast<std::size_t>(other) + 1];
                }
            }
        }
        for (std::size_t i = 0; i < n; ++i)
        {
            offsets[i + 1] += offsets[i];
        }
        targets.resize(offsets[n]);
        std::vector<std::size_t> fill(offsets.begin(), offsets.end() - 1);
        for (std::size_t i = 0; i < n; ++i)
        {
            for (int j = 0; j < k; ++j)
            {
                const int other = graph.neighbours(i)[j];
                if (other >= 0)
                {
                    targets[fill[i]++] = other;
                    targets[fill[static_cast<std::size_t>(other)]++] = static_cast<int>(i);
                }
            }
        }
    }
};

// Positions and normals side by side, so that the tree's many comparisons stay in the cache.
struct Compact
{
    std::vector<float> values;

    explicit Compact(const ScanPoints& points) : values(6 * points.size())
    {
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            for (int c = 0; c < 3; ++c)
            {
                values[6 * i + c] = points.point(i)[ScanPoints::X + c];
                values[6 * i + 3 + c] = points.point(i)[ScanPoints::NormalX + c];
            }
        }
    }
    const float* position(std::size_t i) const { return values.data() + 6 * i; }
    float* normal(std::size_t i) { return values.data() + 6 * i + 3; }
};

float dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void flip(float* normal)
{
    for (int c = 0; c < 3; ++c)
    {
        normal[c] = -normal[c];
    }
}

// How far the sides of two neighbours may disagree: normals that are not parallel, and a step
// between them that leaves their tangent planes, as across a thin part to its other side,
// where parallel normals would wrongly agree.
float edgeWeight(const float* position, const float* normal, const float* otherPosition,
                 const float* otherNormal)
{
    float step[3] = {otherPosition[0] - position[0], otherPosition[1] - position[1],
                     otherPosition[2] - position[2]};
    const float length = std::sqrt(dot(step, step));
    const float across =
        length > 0.0f
            ? 0.5f * (std::fabs(dot(normal, step)) + std::fabs(dot(otherNormal, step))) / length
            : 0.0f;
    return 1.0f - std::fabs(dot(normal, otherNormal)) + across;
}

struct Edge
{
    float weight;
    int to;
    int from;
    // The queue pops the smallest weight; ties go by index, so the tree never depends on chance.
    bool operator<(const Edge& other) const
    {
        if (weight != other.weight)
        {
            return weight > other.weight;
        }
        return to > other.to;
    }
};

} // namespace

void NormalOrienter::orient(ScanPoints& points, const NeighbourGraph& graph,
                            const ScanProgress& progress)
{
    const std::size_t n = points.size();
    const Adjacency adjacency(graph, n);
    std::vector<char> seen(n, 0);
    std::vector<char> inTree(n, 0);
    std::vector<float> best(n, std::numeric_limits<float>::infinity());
    Compact compact(points);
    std::vector<int> part;
    std::size_t oriented = 0;
    for (std::size_t start = 0; start < n; ++start)
    {
        if (seen[start])
        {
            continue;
        }
        // The connected part of start, and its centre.
        part.clear();
        part.push_back(static_cast<int>(start));
        seen[start] = 1;
        double centre[3] = {0, 0, 0};
        for (std::size_t next = 0; next < part.size(); ++next)
        {
            const std::size_t i = static_cast<std::size_t>(part[next]);
            for (int c = 0; c < 3; ++c)
            {
                centre[c] += points.point(i)[ScanPoints::X + c];
            }
            for (std::size_t e = adjacency.offsets[i]; e < adjacency.offsets[i + 1]; ++e)
            {
                const int other = adjacency.targets[e];
                if (!seen[static_cast<std::size_t>(other)])
                {
                    seen[static_cast<std::size_t>(other)] = 1;
                    part.push_back(other);
                }
            }
        }
        for (double& c : centre)
        {
            c /= static_cast<double>(part.size());
        }

        // Prim's tree from the part's first point; each point takes the side of the point it
        // was reached from.
        const int seed = part[0];
        std::priority_queue<Edge> queue;
        queue.push({0.0f, seed, seed});
        while (!queue.empty())
        {
            const Edge edge = queue.top();
            queue.pop();
            const std::size_t i = static_cast<std::size_t>(edge.to);
            if (inTree[i])
            {
                continue;
            }
            inTree[i] = 1;
            float* normal = compact.normal(i);
            if (edge.from != edge.to &&
                dot(normal, compact.normal(static_cast<std::size_t>(edge.from))) < 0)
            {
                flip(normal);
            }
            for (std::size_t e = adjacency.offsets[i]; e < adjacency.offsets[i + 1]; ++e)
            {
                const std::size_t other = static_cast<std::size_t>(adjacency.targets[e]);
                if (inTree[other])
                {
                    continue;
                }
                const float weight = edgeWeight(compact.position(i), normal,
                                                compact.position(other), compact.normal(other));
                if (weight < best[other])
                {
                    best[other] = weight;
                    queue.push({weight, static_cast<int>(other), edge.to});
                }
            }
            if (++oriented % 65536 == 0)
            {
                progress.set(static_cast<double>(oriented) / static_cast<double>(n));
                if (progress.isCancelled())
                {
                    return;
                }
            }
        }

        // Summed over a closed surface, the outward normals times the offsets from any point
        // inside give three times the enclosed volume: the sign of the sum tells the side,
        // whatever the shape and however noisy a single normal is. A part that encloses
        // nothing (a flat patch) faces +z, the side a new view looks from.
        double outward = 0;
        double size = 0;
        double up = 0;
        for (int i : part)
        {
            const float* p = points.point(static_cast<std::size_t>(i));
            const float* normal = compact.normal(static_cast<std::size_t>(i));
            for (int c = 0; c < 3; ++c)
            {
                const double offset = p[ScanPoints::X + c] - centre[c];
                outward += offset * normal[c];
                size += std::fabs(offset);
            }
            up += normal[2];
        }
        const float side = (std::fabs(outward) > 1e-3 * size ? outward : up) < 0 ? -1.0f : 1.0f;
        for (int i : part)
        {
            float* p = points.point(static_cast<std::size_t>(i));
            for (int c = 0; c < 3; ++c)
            {
                p[ScanPoints::NormalX + c] = side * compact.normal(static_cast<std::size_t>(i))[c];
            }
        }
    }
    progress.set(1.0);
}
