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

double dot(const float* a, const float* b)
{
    return static_cast<double>(a[ScanPoints::NormalX]) * b[ScanPoints::NormalX] +
           static_cast<double>(a[ScanPoints::NormalY]) * b[ScanPoints::NormalY] +
           static_cast<double>(a[ScanPoints::NormalZ]) * b[ScanPoints::NormalZ];
}

void flip(float* p)
{
    p[ScanPoints::NormalX] = -p[ScanPoints::NormalX];
    p[ScanPoints::NormalY] = -p[ScanPoints::NormalY];
    p[ScanPoints::NormalZ] = -p[ScanPoints::NormalZ];
}

struct Edge
{
    double weight;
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
    std::vector<double> best(n, std::numeric_limits<double>::infinity());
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
        int seed = part[0];
        double farthest = -1.0;
        for (int i : part)
        {
            const float* p = points.point(static_cast<std::size_t>(i));
            double distance = 0;
            for (int c = 0; c < 3; ++c)
            {
                const double d = p[ScanPoints::X + c] - centre[c];
                distance += d * d;
            }
            if (distance > farthest)
            {
                farthest = distance;
                seed = i;
            }
        }
        float* seedPoint = points.point(static_cast<std::size_t>(seed));
        double outward = 0;
        for (int c = 0; c < 3; ++c)
        {
            outward +=
                (seedPoint[ScanPoints::X + c] - centre[c]) * seedPoint[ScanPoints::NormalX + c];
        }
        if (outward < 0)
        {
            flip(seedPoint);
        }

        // Prim's tree from the seed; each point takes the side of the point it was reached from.
        std::priority_queue<Edge> queue;
        queue.push({0.0, seed, seed});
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
            float* p = points.point(i);
            if (edge.from != edge.to &&
                dot(p, points.point(static_cast<std::size_t>(edge.from))) < 0)
            {
                flip(p);
            }
            for (std::size_t e = adjacency.offsets[i]; e < adjacency.offsets[i + 1]; ++e)
            {
                const std::size_t other = static_cast<std::size_t>(adjacency.targets[e]);
                if (inTree[other])
                {
                    continue;
                }
                const double weight = 1.0 - std::fabs(dot(p, points.point(other)));
                if (weight < best[other])
                {
                    best[other] = weight;
                    queue.push({weight, static_cast<int>(other), edge.to});
                }
            }
            if (++oriented % 65536 == 0)
            {
                progress.set(static_cast<double>(oriented) / static_cast<double>(n));
            }
        }
    }
    progress.set(1.0);
}
