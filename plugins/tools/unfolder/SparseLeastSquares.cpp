#include "SparseLeastSquares.h"

#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

#include "UnfolderLog.h"
#include "services/WorkerPool.h"

namespace
{

// Rows per task, an even number: enough that a task outweighs handing it to a thread. A system
// of fewer than four tasks' rows runs on the calling thread alone: the solver runs thousands of
// short iterations on the coarse levels, where waking the workers would cost more than it gains.
// The split depends on the size alone, never on the number of threads, so sums over tasks come out
// the same on every machine.
const std::size_t chunkRows = 8192;

std::size_t chunkSize(std::size_t count)
{
    return count < 4 * chunkRows ? std::max<std::size_t>(count, 1) : chunkRows;
}

int chunksOf(std::size_t count)
{
    return static_cast<int>((count + chunkSize(count) - 1) / chunkSize(count));
}

// Runs body(begin, end, chunk) for every chunk of [0, count) on the worker pool.
template <typename Body> void forChunks(std::size_t count, const Body& body)
{
    const std::size_t size = chunkSize(count);
    WorkerPool::getInstance()->run(chunksOf(count),
                                   [&](int chunk, int)
                                   {
                                       const std::size_t begin =
                                           static_cast<std::size_t>(chunk) * size;
                                       body(begin, std::min(count, begin + size), chunk);
                                   });
}

// The entries of one row of N while it is built: values by column, in the order of first use,
// found through a small open-addressing table that is reset by moving its stamp on.
class RowBuilder
{
public:
    void begin()
    {
        columns.clear();
        values.clear();
        if (++stamp == 0)
        {
            std::fill(table.begin(), table.end(), Slot());
            stamp = 1;
        }
    }
    double& at(int column)
    {
        if (2 * (columns.size() + 1) > table.size())
        {
            grow();
        }
        std::size_t i = slotOf(column);
        for (; table[i].stamp == stamp; i = (i + 1) & mask)
        {
            if (table[i].column == column)
            {
                return values[static_cast<std::size_t>(table[i].index)];
            }
        }
        table[i] = {stamp, column, static_cast<int>(columns.size())};
        columns.push_back(column);
        values.push_back(0.0);
        return values.back();
    }
    std::vector<int> columns;
    std::vector<double> values;

private:
    struct Slot
    {
        unsigned int stamp = 0;
        int column = 0;
        int index = 0;
    };
    std::size_t slotOf(int column) const
    {
        return (static_cast<std::uint32_t>(column) * 2654435761u >> 8) & mask;
    }
    void grow()
    {
        table.assign(std::max<std::size_t>(256, table.size() * 2), Slot());
        mask = table.size() - 1;
        stamp = 1;
        for (std::size_t e = 0; e < columns.size(); ++e)
        {
            std::size_t i = slotOf(columns[e]);
            while (table[i].stamp == stamp)
            {
                i = (i + 1) & mask;
            }
            table[i] = {stamp, columns[e], static_cast<int>(e)};
        }
    }
    std::vector<Slot> table;
    std::size_t mask = 0;
    unsigned int stamp = 0;
};

// Sums of per-chunk partial results, added up in chunk order.
double sumInOrder(const std::vector<double>& partials)
{
    double sum = 0.0;
    for (double p : partials)
    {
        sum += p;
    }
    return sum;
}

} // namespace

SparseLeastSquares::SparseLeastSquares(int n)
    : n(std::max(n, 0)), rows(static_cast<std::size_t>(this->n)),
      layout(static_cast<std::size_t>(this->n)), c(static_cast<std::size_t>(this->n), 0.0)
{
    for (int k = 0; k < this->n; ++k)
    {
        layout[static_cast<std::size_t>(k)] = k;
    }
}

double& SparseLeastSquares::entry(int row, int column)
{
    Row& r = rows[static_cast<std::size_t>(row)];
    for (int e = 0; e < r.length; ++e)
    {
        if (columns[r.start + static_cast<std::size_t>(e)] == column)
        {
            return values[r.start + static_cast<std::size_t>(e)];
        }
    }
    if (r.length == r.capacity)
    {
        // The row moves to the end of the entries with room to grow.
        const std::size_t start = columns.size();
        const int capacity = std::max(4, 2 * r.capacity);
        columns.resize(start + static_cast<std::size_t>(capacity));
        values.resize(start + static_cast<std::size_t>(capacity));
        std::copy_n(columns.begin() + static_cast<std::ptrdiff_t>(r.start), r.length,
                    columns.begin() + static_cast<std::ptrdiff_t>(start));
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(r.start), r.length,
                    values.begin() + static_cast<std::ptrdiff_t>(start));
        r.start = start;
        r.capacity = capacity;
    }
    const std::size_t e = r.start + static_cast<std::size_t>(r.length++);
    columns[e] = column;
    values[e] = 0.0;
    return values[e];
}

void SparseLeastSquares::addRow(const int* rowColumns, const float* coefficients, int count,
                                float rightHandSide, bool add)
{
    for (int s = 0; s < count; ++s)
    {
        if (rowColumns[s] < 0 || rowColumns[s] >= n)
        {
            qCDebug(unfolderLog, "SparseLeastSquares: addRow: column %d outside 0..%d",
                    rowColumns[s], n - 1);
            return;
        }
    }
    for (int s = 0; s < count; ++s)
    {
        for (int t = 0; t < count; ++t)
        {
            // A product of two floats is exact in a double.
            const double product = static_cast<double>(coefficients[s]) * coefficients[t];
            double& value = entry(rowColumns[s], rowColumns[t]);
            if (add)
            {
                value += product;
            }
            else
            {
                value -= product;
            }
        }
        const double product = static_cast<double>(rightHandSide) * coefficients[s];
        double& constant = c[static_cast<std::size_t>(rowColumns[s])];
        if (add)
        {
            constant -= product;
        }
        else
        {
            constant += product;
        }
    }
}

void SparseLeastSquares::addRows(int rowCount, int rowLength, const int* rowColumns,
                                 const float* coefficients, const float* rightHandSides,
                                 const int* newLayout)
{
    if (rowCount <= 0 || rowLength <= 0)
    {
        return;
    }
    const std::size_t q = static_cast<std::size_t>(rowLength);
    const std::size_t total = static_cast<std::size_t>(rowCount) * q;
    if (total >= (std::size_t(1) << 32))
    {
        for (int r = 0; r < rowCount; ++r)
        {
            addRow(rowColumns + r * q, coefficients + r * q, rowLength, rightHandSides[r], true);
        }
        return;
    }
    // Rows with a column out of range are left out, as addRow leaves them out.
    std::vector<unsigned char> valid(static_cast<std::size_t>(rowCount));
    forChunks(valid.size(),
              [&](std::size_t begin, std::size_t end, int)
              {
                  for (std::size_t r = begin; r < end; ++r)
                  {
                      const int* row = rowColumns + r * q;
                      valid[r] = std::all_of(row, row + q, [&](int k) { return k >= 0 && k < n; });
                  }
              });

    // For every row of N, where its column occurs in the given rows (row·q + entry), in the
    // order in which addRow would meet them.
    const std::size_t unknowns = static_cast<std::size_t>(n);
    std::vector<std::uint32_t> offsets(unknowns + 1, 0);
    std::vector<std::uint32_t> occurrences;
    {
        std::unique_ptr<std::atomic<std::uint32_t>[]> counts(
            new std::atomic<std::uint32_t>[unknowns]);
        forChunks(unknowns,
                  [&](std::size_t begin, std::size_t end, int)
                  {
                      for (std::size_t k = begin; k < end; ++k)
                      {
                          counts[k].store(0, std::memory_order_relaxed);
                      }
                  });
        forChunks(valid.size(),
                  [&](std::size_t begin, std::size_t end, int)
                  {
                      for (std::size_t r = begin; r < end; ++r)
                      {
                          for (std::size_t s = 0; valid[r] && s < q; ++s)
                          {
                              counts[static_cast<std::size_t>(rowColumns[r * q + s])].fetch_add(
                                  1, std::memory_order_relaxed);
                          }
                      }
                  });
        for (std::size_t k = 0; k < unknowns; ++k)
        {
            offsets[k + 1] = offsets[k] + counts[k].load(std::memory_order_relaxed);
            counts[k].store(offsets[k], std::memory_order_relaxed);
        }
        occurrences.resize(offsets[unknowns]);
        forChunks(valid.size(),
                  [&](std::size_t begin, std::size_t end, int)
                  {
                      for (std::size_t r = begin; r < end; ++r)
                      {
                          for (std::size_t s = 0; valid[r] && s < q; ++s)
                          {
                              const std::size_t k = static_cast<std::size_t>(rowColumns[r * q + s]);
                              occurrences[counts[k].fetch_add(1, std::memory_order_relaxed)] =
                                  static_cast<std::uint32_t>(r * q + s);
                          }
                      }
                  });
    }
    forChunks(unknowns,
              [&](std::size_t begin, std::size_t end, int)
              {
                  for (std::size_t k = begin; k < end; ++k)
                  {
                      std::sort(occurrences.begin() + offsets[k],
                                occurrences.begin() + offsets[k + 1]);
                  }
              });

    if (newLayout != nullptr)
    {
        std::vector<unsigned char> seen(unknowns, 0);
        bool permutation = true;
        for (std::size_t j = 0; j < unknowns && permutation; ++j)
        {
            const int k = newLayout[j];
            permutation = k >= 0 && k < n && !seen[static_cast<std::size_t>(k)];
            if (permutation)
            {
                seen[static_cast<std::size_t>(k)] = 1;
            }
        }
        if (permutation)
        {
            layout.assign(newLayout, newLayout + unknowns);
        }
    }
    // Every row of N anew, in the layout's order: its old entries, then the contributions in
    // the order in which addRow would have added them.
    struct Part
    {
        std::vector<int> columns;
        std::vector<double> values;
        std::vector<int> lengths;
    };
    std::vector<Part> parts(static_cast<std::size_t>(chunksOf(unknowns)));
    forChunks(unknowns,
              [&](std::size_t begin, std::size_t end, int chunk)
              {
                  Part& part = parts[static_cast<std::size_t>(chunk)];
                  RowBuilder row;
                  for (std::size_t place = begin; place < end; ++place)
                  {
                      const std::size_t k = static_cast<std::size_t>(layout[place]);
                      row.begin();
                      const Row& old = rows[k];
                      for (int e = 0; e < old.length; ++e)
                      {
                          row.at(columns[old.start + static_cast<std::size_t>(e)]) =
                              values[old.start + static_cast<std::size_t>(e)];
                      }
                      double constant = c[k];
                      for (std::uint32_t o = offsets[k]; o < offsets[k + 1]; ++o)
                      {
                          const std::size_t entry = occurrences[o];
                          const std::size_t first = entry / q * q;
                          const double a = coefficients[entry];
                          for (std::size_t t = 0; t < q; ++t)
                          {
                              row.at(rowColumns[first + t]) += a * coefficients[first + t];
                          }
                          constant -= rightHandSides[entry / q] * a;
                      }
                      c[k] = constant;
                      part.columns.insert(part.columns.end(), row.columns.begin(),
                                          row.columns.end());
                      part.values.insert(part.values.end(), row.values.begin(), row.values.end());
                      part.lengths.push_back(static_cast<int>(row.columns.size()));
                  }
              });
    occurrences = std::vector<std::uint32_t>();

    std::vector<std::size_t> partStarts(parts.size() + 1, 0);
    for (std::size_t p = 0; p < parts.size(); ++p)
    {
        partStarts[p + 1] = partStarts[p] + parts[p].columns.size();
    }
    std::vector<int> newColumns(partStarts.back());
    std::vector<double> newValues(partStarts.back());
    forChunks(unknowns,
              [&](std::size_t begin, std::size_t, int chunk)
              {
                  Part& part = parts[static_cast<std::size_t>(chunk)];
                  std::size_t start = partStarts[static_cast<std::size_t>(chunk)];
                  std::copy(part.columns.begin(), part.columns.end(),
                            newColumns.begin() + static_cast<std::ptrdiff_t>(start));
                  std::copy(part.values.begin(), part.values.end(),
                            newValues.begin() + static_cast<std::ptrdiff_t>(start));
                  for (std::size_t i = 0; i < part.lengths.size(); ++i)
                  {
                      Row& r = rows[static_cast<std::size_t>(layout[begin + i])];
                      r.start = start;
                      r.length = r.capacity = part.lengths[i];
                      start += static_cast<std::size_t>(r.length);
                  }
                  part = Part();
              });
    columns.swap(newColumns);
    values.swap(newValues);
}

float SparseLeastSquares::getNormalMatrixEntry(int row, int column) const
{
    if (row < 0 || row >= n)
    {
        return 0.0f;
    }
    const Row& r = rows[static_cast<std::size_t>(row)];
    for (int e = 0; e < r.length; ++e)
    {
        if (columns[r.start + static_cast<std::size_t>(e)] == column)
        {
            return static_cast<float>(values[r.start + static_cast<std::size_t>(e)]);
        }
    }
    return 0.0f;
}

const int* SparseLeastSquares::getRowColumns(int row) const
{
    return columns.data() + rows[static_cast<std::size_t>(row)].start;
}

const double* SparseLeastSquares::getRowValues(int row) const
{
    return values.data() + rows[static_cast<std::size_t>(row)].start;
}

std::size_t SparseLeastSquares::getNofEntries() const
{
    std::size_t entries = 0;
    for (const Row& r : rows)
    {
        entries += static_cast<std::size_t>(r.length);
    }
    return entries;
}

// N in compressed rows, rows and columns numbered by their place in the layout, so that the
// solver reads its vectors mostly in order and near the places it has just read. Where a row at
// an even place is followed by its twin one column over (the v row of a point beside its u row,
// with the same values: everywhere but at the markers), only the first is stored, and one pass
// over it gives both products.
struct SparseLeastSquares::CompressedRows
{
    std::vector<std::size_t> offsets;
    std::vector<int> columns;
    std::vector<double> values;
    std::vector<unsigned char> twinned;

    // y[j] = (N·x)[j] for the rows at places begin..end−1; begin is even.
    void multiply(const double* x, double* y, std::size_t begin, std::size_t end) const
    {
        for (std::size_t j = begin; j < end; ++j)
        {
            double sum = 0.0;
            if (twinned[j])
            {
                double twin = 0.0;
                for (std::size_t e = offsets[j]; e < offsets[j + 1]; ++e)
                {
                    const std::size_t column = static_cast<std::size_t>(columns[e]);
                    sum += values[e] * x[column];
                    twin += values[e] * x[column + 1];
                }
                y[j] = sum;
                y[++j] = twin;
                continue;
            }
            for (std::size_t e = offsets[j]; e < offsets[j + 1]; ++e)
            {
                sum += values[e] * x[static_cast<std::size_t>(columns[e])];
            }
            y[j] = sum;
        }
    }
};

void SparseLeastSquares::compress(CompressedRows& compressed) const
{
    const std::size_t unknowns = static_cast<std::size_t>(n);
    std::vector<int> placeOf(unknowns);
    for (std::size_t j = 0; j < unknowns; ++j)
    {
        placeOf[static_cast<std::size_t>(layout[j])] = static_cast<int>(j);
    }
    // Whether the row at place j + 1 is the row at place j one column over.
    const auto isTwin = [&](std::size_t j)
    {
        const Row& first = rows[static_cast<std::size_t>(layout[j])];
        const Row& second = rows[static_cast<std::size_t>(layout[j + 1])];
        if (first.length != second.length)
        {
            return false;
        }
        for (int e = 0; e < first.length; ++e)
        {
            const std::size_t a = first.start + static_cast<std::size_t>(e);
            const std::size_t b = second.start + static_cast<std::size_t>(e);
            if (values[a] != values[b] || placeOf[static_cast<std::size_t>(columns[a])] + 1 !=
                                              placeOf[static_cast<std::size_t>(columns[b])])
            {
                return false;
            }
        }
        return true;
    };
    compressed.twinned.assign(unknowns, 0);
    forChunks(unknowns,
              [&](std::size_t begin, std::size_t end, int)
              {
                  for (std::size_t j = begin; j + 1 < end; j += 2)
                  {
                      compressed.twinned[j] = isTwin(j);
                  }
              });
    compressed.offsets.assign(unknowns + 1, 0);
    for (std::size_t j = 0; j < unknowns; ++j)
    {
        const bool stored = j % 2 == 0 || !compressed.twinned[j - 1];
        compressed.offsets[j + 1] =
            compressed.offsets[j] +
            (stored ? static_cast<std::size_t>(rows[static_cast<std::size_t>(layout[j])].length)
                    : 0);
    }
    compressed.columns.resize(compressed.offsets.back());
    compressed.values.resize(compressed.offsets.back());
    forChunks(unknowns,
              [&](std::size_t begin, std::size_t end, int)
              {
                  for (std::size_t j = begin; j < end; ++j)
                  {
                      const Row& r = rows[static_cast<std::size_t>(layout[j])];
                      const std::size_t length = compressed.offsets[j + 1] - compressed.offsets[j];
                      for (std::size_t e = 0; e < length; ++e)
                      {
                          const std::size_t from = r.start + e;
                          const std::size_t to = compressed.offsets[j] + e;
                          compressed.columns[to] = placeOf[static_cast<std::size_t>(columns[from])];
                          compressed.values[to] = values[from];
                      }
                  }
              });
}

double SparseLeastSquares::getSquaredResidual(const float* x) const
{
    const std::size_t unknowns = static_cast<std::size_t>(n);
    double sum = 0.0;
    for (std::size_t k = 0; k < unknowns; ++k)
    {
        const Row& row = rows[k];
        double product = 0.0;
        for (int e = 0; e < row.length; ++e)
        {
            const std::size_t entry = row.start + static_cast<std::size_t>(e);
            product += values[entry] * x[static_cast<std::size_t>(columns[entry])];
        }
        const double r = -c[k] - product;
        sum += r * r;
    }
    return sum;
}

void SparseLeastSquares::setProgress(Progress newProgress, int interval)
{
    progress = std::move(newProgress);
    progressInterval = std::max(interval, 0);
}

int SparseLeastSquares::solve(float* x, int pointCount, float tolerance)
{
    if (2 * static_cast<long long>(pointCount) != n)
    {
        qCDebug(unfolderLog, "SparseLeastSquares::solve: %d points do not give %d unknowns",
                pointCount, n);
        return 0;
    }
    const std::size_t unknowns = static_cast<std::size_t>(n);
    const int chunks = chunksOf(unknowns);
    CompressedRows matrix;
    compress(matrix);
    // Every vector in the layout's order.
    std::vector<double> solution(unknowns), b(unknowns), r(unknowns), p(unknowns), q(unknowns);
    for (std::size_t j = 0; j < unknowns; ++j)
    {
        solution[j] = x[layout[j]];
        b[j] = -c[static_cast<std::size_t>(layout[j])];
    }
    std::vector<double> partialA(static_cast<std::size_t>(chunks)),
        partialB(static_cast<std::size_t>(chunks));

    forChunks(unknowns,
              [&](std::size_t begin, std::size_t end, int chunk)
              {
                  matrix.multiply(solution.data(), q.data(), begin, end);
                  double bb = 0.0, rr = 0.0;
                  for (std::size_t j = begin; j < end; ++j)
                  {
                      r[j] = b[j] - q[j];
                      p[j] = r[j];
                      bb += b[j] * b[j];
                      rr += r[j] * r[j];
                  }
                  partialA[static_cast<std::size_t>(chunk)] = bb;
                  partialB[static_cast<std::size_t>(chunk)] = rr;
              });
    const double tol = tolerance;
    const double threshold = tol * tol * sumInOrder(partialA);
    double rr = sumInOrder(partialB);
    double pr = rr;
    qCDebug(unfolderLog, "SparseLeastSquares::solve: start solving with %i unknowns", n);
    qCDebug(unfolderLog, "SparseLeastSquares::solve: initial error is %f", rr);
    QElapsedTimer timer;
    timer.start();

    const long long cap = 10LL * n;
    int iterations = 0;
    const double rightHandSide = sumInOrder(partialA);
    const auto tell = [&]()
    {
        if (progress)
        {
            progress(iterations, rightHandSide > 0.0 ? std::sqrt(rr / rightHandSide) : 0.0);
        }
    };
    tell();
    QElapsedTimer sinceTold;
    sinceTold.start();
    while (rr > threshold)
    {
        if (progress && sinceTold.elapsed() >= progressInterval)
        {
            tell();
            sinceTold.restart();
        }
        if (iterations >= cap)
        {
            qCDebug(unfolderLog,
                    "SparseLeastSquares::solve: stopped after the most iterations allowed, %i",
                    iterations);
            break;
        }
        forChunks(unknowns,
                  [&](std::size_t begin, std::size_t end, int chunk)
                  {
                      matrix.multiply(p.data(), q.data(), begin, end);
                      double pq = 0.0, qq = 0.0;
                      for (std::size_t j = begin; j < end; ++j)
                      {
                          pq += p[j] * q[j];
                          qq += q[j] * q[j];
                      }
                      partialA[static_cast<std::size_t>(chunk)] = pq;
                      partialB[static_cast<std::size_t>(chunk)] = qq;
                  });
        const double pq = sumInOrder(partialA);
        const double qq = sumInOrder(partialB);
        const double alpha = pr / pq;
        const double beta = (alpha * alpha * qq - pr) / pr;
        if (!(pq > 0.0) || !std::isfinite(alpha) || !std::isfinite(beta))
        {
            // Nothing left to gain in this direction (or the matrix is not positive there).
            qCDebug(unfolderLog, "SparseLeastSquares::solve: no descent left after %i iterations",
                    iterations);
            break;
        }
        forChunks(unknowns,
                  [&](std::size_t begin, std::size_t end, int chunk)
                  {
                      double rrPart = 0.0, prPart = 0.0;
                      for (std::size_t j = begin; j < end; ++j)
                      {
                          solution[j] += alpha * p[j];
                          r[j] -= alpha * q[j];
                          p[j] = r[j] + beta * p[j];
                          rrPart += r[j] * r[j];
                          prPart += p[j] * r[j];
                      }
                      partialA[static_cast<std::size_t>(chunk)] = rrPart;
                      partialB[static_cast<std::size_t>(chunk)] = prPart;
                  });
        rr = sumInOrder(partialA);
        pr = sumInOrder(partialB);
        ++iterations;
    }
    tell();
    qCDebug(unfolderLog,
            "SparseLeastSquares::solve: reached residuum %f in %i iterations in %i milliseconds",
            static_cast<float>(rr), iterations, static_cast<int>(timer.elapsed()));
    for (std::size_t j = 0; j < unknowns; ++j)
    {
        x[layout[j]] = static_cast<float>(solution[j]);
    }
    return iterations;
}
