// The texture parameterization on a real scan: a patch of 100,000 and of 1,000,000 surfels of
// the Stanford bunny (the mesh of the npm package "bunny", sampled densely by the scan format),
// in shuffled order, with four markers at the patch's rim. Measured: building the multigrid
// hierarchy (neighbourhoods and clusters), entering the smoothness equations, and solving to the
// precision 0.001 with the cascade from the coarsest level; beside it the same normal equations
// of the finest level solved alone from zero by the program's conjugate gradients and by Eigen
// (conjugate gradients with and without its diagonal preconditioner, and a sparse LDLᵀ
// factorization). Every solve reports its final residual |Aᵀb − N·x| / |Aᵀb|.
#include <benchmark/benchmark.h>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCholesky>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "ParameterizationHierarchy.h"
#include "ParameterizationLevel.h"
#include "ResidentMemory.h"
#include "ScanCodec.h"
#include "ScanOptions.h"
#include "SparseLeastSquares.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "services/WorkerPool.h"

namespace
{

const float precision = 0.001f;
const unsigned int levels = 4;
const unsigned int clusterSize = 3;
// The patch is this share of the surfels sampled on the whole bunny.
const int patchShare = 4;

struct Patch
{
    std::vector<Vector3D> positions;
    std::vector<Vector3D> normals;
    // Four pinned points and their bitmap positions.
    int pinned[4];
    float u[4];
    float v[4];
};

// The count surfels nearest to a point on the bunny's flank, out of patchShare·count sampled on
// the whole mesh, shuffled.
const Patch& getPatch(int count)
{
    static std::map<int, Patch> patches;
    auto found = patches.find(count);
    if (found != patches.end())
    {
        return found->second;
    }
    Patch& patch = patches[count];
    ScanOptions::setMeshSurfels(patchShare * count);
    if (!ScanCodec().readFromFile(QStringLiteral(TESSALY_BUNNY_MESH), false))
    {
        return patch;
    }
    SurfelCollection* surfels = Scene::getInstance()->getActiveObject()->getSurfelCollection();
    std::vector<Vector3D> positions, normals;
    for (SurfelInterface* s = surfels->getFirstSurfel(); s != nullptr; s = surfels->getNextSurfel())
    {
        positions.push_back(s->getPosition());
        normals.push_back(s->getNormal());
    }
    Scene::destroyInstance();

    Vector3D low = positions[0], high = positions[0];
    for (const Vector3D& p : positions)
    {
        low = Vector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    // The flank: the surfel farthest out along a slanted direction.
    const Vector3D middle = (low + high) * 0.5f;
    const Vector3D out = Vector3D(0.6f, 0.5f, 0.62f).normalized();
    std::size_t centre = 0;
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        if (Vector3D::dotProduct(positions[i] - middle, out) >
            Vector3D::dotProduct(positions[centre] - middle, out))
        {
            centre = i;
        }
    }
    std::vector<std::pair<float, std::size_t>> byDistance(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        byDistance[i] = {(positions[i] - positions[centre]).getSquaredLength(), i};
    }
    const std::size_t taken =
        std::min<std::size_t>(static_cast<std::size_t>(count), positions.size());
    std::nth_element(byDistance.begin(), byDistance.begin() + static_cast<std::ptrdiff_t>(taken),
                     byDistance.end());
    byDistance.resize(taken);
    std::shuffle(byDistance.begin(), byDistance.end(), std::mt19937(11));
    Vector3D meanNormal;
    for (const auto& entry : byDistance)
    {
        patch.positions.push_back(positions[entry.second]);
        patch.normals.push_back(normals[entry.second]);
        meanNormal += normals[entry.second];
    }
    // The markers sit at the rim, left, right, below and above in the patch's tangent plane.
    meanNormal.normalize();
    const Vector3D across =
        Vector3D::crossProduct(meanNormal, std::fabs(meanNormal.x) < 0.9f ? Vector3D(1, 0, 0)
                                                                          : Vector3D(0, 1, 0))
            .normalized();
    const Vector3D along = Vector3D::crossProduct(meanNormal, across);
    const Vector3D axes[4] = {across * -1.0f, across, along * -1.0f, along};
    const float bitmap[4][2] = {{0.1f, 0.5f}, {0.9f, 0.5f}, {0.5f, 0.1f}, {0.5f, 0.9f}};
    for (int m = 0; m < 4; ++m)
    {
        int best = 0;
        for (std::size_t i = 0; i < patch.positions.size(); ++i)
        {
            if (Vector3D::dotProduct(patch.positions[i], axes[m]) >
                Vector3D::dotProduct(patch.positions[static_cast<std::size_t>(best)], axes[m]))
            {
                best = static_cast<int>(i);
            }
        }
        patch.pinned[m] = best;
        patch.u[m] = bitmap[m][0];
        patch.v[m] = bitmap[m][1];
    }
    return patch;
}

bool buildPointSets(ParameterizationHierarchy& hierarchy, const Patch& patch)
{
    return hierarchy.buildPointSets(patch.positions.data(), patch.normals.data(), nullptr,
                                    static_cast<unsigned int>(patch.positions.size()), levels,
                                    clusterSize);
}

// A hierarchy with its equations and the markers entered, kept for the solver comparisons.
ParameterizationHierarchy* getHierarchy(int count)
{
    static std::map<int, std::unique_ptr<ParameterizationHierarchy>> hierarchies;
    std::unique_ptr<ParameterizationHierarchy>& hierarchy = hierarchies[count];
    if (!hierarchy)
    {
        const Patch& patch = getPatch(count);
        hierarchy = std::make_unique<ParameterizationHierarchy>();
        if (!buildPointSets(*hierarchy, patch))
        {
            return nullptr;
        }
        hierarchy->buildEquations();
        hierarchy->setFittingConstraints(patch.u, patch.v, patch.pinned, 4);
        hierarchy->enterFittingConstraints();
    }
    return hierarchy.get();
}

ParameterizationLevel* getFinest(ParameterizationHierarchy* hierarchy)
{
    return hierarchy->getLevel(hierarchy->getNofLevels() - 1);
}

double relativeResidual(SparseLeastSquares* solver, const float* x)
{
    double bb = 0.0;
    for (int k = 0; k < solver->getNofUnknowns(); ++k)
    {
        bb += static_cast<double>(solver->getRightHandSide(k)) * solver->getRightHandSide(k);
    }
    return std::sqrt(solver->getSquaredResidual(x) / bb);
}

void setThreads(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(1));
    WorkerPool::getInstance()->setThreadCount(
        threads > 0 ? threads
                    : static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    state.counters["threads"] = WorkerPool::getInstance()->getThreadCount();
}

void counts(benchmark::internal::Benchmark* b)
{
    b->Args({100000, 0})->Args({1000000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace

// Neighbourhoods of all levels and the clusters between them.
static void BuildHierarchy(benchmark::State& state)
{
    setThreads(state);
    const Patch& patch = getPatch(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        ParameterizationHierarchy hierarchy;
        if (!buildPointSets(hierarchy, patch))
        {
            state.SkipWithError("hierarchy refused");
            break;
        }
        state.PauseTiming();
        hierarchy.release();
        state.ResumeTiming();
    }
}
BENCHMARK(BuildHierarchy)->Apply(counts)->Args({100000, 1});

// The smoothness equations of every level, accumulated into the normal equations.
static void EnterSmoothnessEquations(benchmark::State& state)
{
    setThreads(state);
    const Patch& patch = getPatch(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        ParameterizationHierarchy hierarchy;
        buildPointSets(hierarchy, patch);
        const double before = residentMegabytes();
        state.ResumeTiming();
        hierarchy.buildEquations();
        state.PauseTiming();
        std::size_t entries = 0;
        for (unsigned int h = 0; h < hierarchy.getNofLevels(); ++h)
        {
            entries += hierarchy.getLevel(h)->getSparseLeastSquares()->getNofEntries();
        }
        state.counters["finest_entries_per_row"] =
            static_cast<double>(getFinest(&hierarchy)->getSparseLeastSquares()->getNofEntries()) /
            getFinest(&hierarchy)->getSparseLeastSquares()->getNofUnknowns();
        // A double and a column index an entry.
        state.counters["normal_matrix_MB"] = static_cast<double>(entries) * 12.0 / (1024 * 1024);
        state.counters["grown_MB"] = residentMegabytes() - before;
        hierarchy.release();
        state.ResumeTiming();
    }
}
BENCHMARK(EnterSmoothnessEquations)->Apply(counts)->Args({100000, 1});

// The markers entered and the cascade solved from the coarsest level, starting from zero.
static void MultigridSolve(benchmark::State& state)
{
    setThreads(state);
    ParameterizationHierarchy* hierarchy = getHierarchy(static_cast<int>(state.range(0)));
    if (hierarchy == nullptr)
    {
        state.SkipWithError("hierarchy refused");
        return;
    }
    std::vector<int> iterations;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (unsigned int h = 0; h < hierarchy->getNofLevels(); ++h)
        {
            std::fill_n(hierarchy->getCoordinates(h), 2 * hierarchy->getNofPoints(h), 0.0f);
        }
        hierarchy->removeFittingConstraints();
        state.ResumeTiming();
        hierarchy->enterFittingConstraints();
        hierarchy->solve(precision, &iterations);
    }
    for (unsigned int h = 0; h < hierarchy->getNofLevels(); ++h)
    {
        state.counters["points_" + std::to_string(h)] = hierarchy->getNofPoints(h);
        state.counters["iterations_" + std::to_string(h)] = iterations[h];
    }
    state.counters["residual"] = relativeResidual(getFinest(hierarchy)->getSparseLeastSquares(),
                                                  getFinest(hierarchy)->getCoordinates());
}
BENCHMARK(MultigridSolve)->Apply(counts)->Args({100000, 1});

// The program's conjugate gradients on the finest level alone, from zero.
static void FinestLevelConjugateGradients(benchmark::State& state)
{
    setThreads(state);
    ParameterizationHierarchy* hierarchy = getHierarchy(static_cast<int>(state.range(0)));
    if (hierarchy == nullptr)
    {
        state.SkipWithError("hierarchy refused");
        return;
    }
    ParameterizationLevel* finest = getFinest(hierarchy);
    const unsigned int m = finest->getNofPoints();
    std::vector<float> x(2 * m, 0.0f);
    int iterations = 0;
    for (auto _ : state)
    {
        std::fill(x.begin(), x.end(), 0.0f);
        iterations =
            finest->getSparseLeastSquares()->solve(x.data(), static_cast<int>(m), precision);
    }
    state.counters["iterations"] = iterations;
    state.counters["residual"] = relativeResidual(finest->getSparseLeastSquares(), x.data());
}
BENCHMARK(FinestLevelConjugateGradients)->Apply(counts)->Args({100000, 1});

namespace
{

typedef Eigen::SparseMatrix<double> EigenMatrix;

// The finest level's normal equations N and Aᵀb = −c, as Eigen holds them.
int toEigen(SparseLeastSquares* solver, EigenMatrix& matrix, Eigen::VectorXd& b, double shift = 0.0)
{
    const int n = solver->getNofUnknowns();
    std::vector<Eigen::Triplet<double>> triplets;
    triplets.reserve(solver->getNofEntries());
    b.resize(n);
    for (int row = 0; row < n; ++row)
    {
        const int* columns = solver->getRowColumns(row);
        const double* values = solver->getRowValues(row);
        for (int e = 0; e < solver->getRowLength(row); ++e)
        {
            triplets.emplace_back(row, columns[e], values[e]);
        }
        b[row] = -static_cast<double>(solver->getRightHandSide(row));
    }
    // A point in no equation at all is free; the conjugate gradients leave it where it starts,
    // at 0. A factorization needs the row to say so.
    int emptyRows = 0;
    for (int row = 0; row < n; ++row)
    {
        if (solver->getRowLength(row) == 0)
        {
            triplets.emplace_back(row, row, 1.0);
            ++emptyRows;
        }
        else if (shift != 0.0)
        {
            triplets.emplace_back(row, row, shift);
        }
    }
    matrix.resize(n, n);
    matrix.setFromTriplets(triplets.begin(), triplets.end());
    return emptyRows;
}

template <bool iterative, typename Solver>
void eigenSolve(benchmark::State& state, Solver& solver, double shift = 0.0)
{
    setThreads(state);
    Eigen::setNbThreads(WorkerPool::getInstance()->getThreadCount());
    ParameterizationHierarchy* hierarchy = getHierarchy(static_cast<int>(state.range(0)));
    if (hierarchy == nullptr)
    {
        state.SkipWithError("hierarchy refused");
        return;
    }
    SparseLeastSquares* normal = getFinest(hierarchy)->getSparseLeastSquares();
    EigenMatrix matrix;
    Eigen::VectorXd b;
    state.counters["empty_rows"] = toEigen(normal, matrix, b, shift);
    Eigen::VectorXd x;
    const double before = residentMegabytes();
    for (auto _ : state)
    {
        solver.compute(matrix);
        x = solver.solve(b);
    }
    std::vector<float> solution(static_cast<std::size_t>(x.size()));
    for (Eigen::Index k = 0; k < x.size(); ++k)
    {
        solution[static_cast<std::size_t>(k)] = static_cast<float>(x[k]);
    }
    state.counters["residual"] = relativeResidual(normal, solution.data());
    state.counters["grown_MB"] = residentMegabytes() - before;
    state.counters["succeeded"] = solver.info() == Eigen::Success;
    if constexpr (iterative)
    {
        state.counters["iterations"] = static_cast<double>(solver.iterations());
    }
}

} // namespace

static void EigenConjugateGradientJacobi(benchmark::State& state)
{
    Eigen::ConjugateGradient<EigenMatrix, Eigen::Lower | Eigen::Upper> solver;
    solver.setTolerance(precision);
    eigenSolve<true>(state, solver);
}
BENCHMARK(EigenConjugateGradientJacobi)->Apply(counts);

static void EigenConjugateGradientPlain(benchmark::State& state)
{
    Eigen::ConjugateGradient<EigenMatrix, Eigen::Lower | Eigen::Upper,
                             Eigen::IdentityPreconditioner>
        solver;
    solver.setTolerance(precision);
    eigenSolve<true>(state, solver);
}
BENCHMARK(EigenConjugateGradientPlain)->Apply(counts);

static void EigenSimplicialLDLT(benchmark::State& state)
{
    Eigen::SimplicialLDLT<EigenMatrix> solver;
    eigenSolve<false>(state, solver);
}
BENCHMARK(EigenSimplicialLDLT)->Apply(counts);

// N has null spaces beyond its empty rows: groups of points tied to no marker through any
// equation leave affine functions free on them, where a factorization meets a zero pivot. A
// shift of 10⁻¹⁰ on the diagonal (whose entries are about 0.1) lets it through.
static void EigenSimplicialLDLTShifted(benchmark::State& state)
{
    Eigen::SimplicialLDLT<EigenMatrix> solver;
    eigenSolve<false>(state, solver, 1e-10);
}
BENCHMARK(EigenSimplicialLDLTShifted)->Apply(counts);
