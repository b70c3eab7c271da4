#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// The normal equations N·x = Aᵀb of a sparse least-squares problem, accumulated row by row as
// the rows of A are given (A itself is never stored), and solved by conjugate gradients. N is
// kept as a list of (column, value) entries per row, appended on first use and never removed;
// c holds −Aᵀb. Both are summed in double precision: N's smallest eigenvalues are so much
// smaller than its largest that rounding its entries to floats moves the solution far off (a
// quarter of the coordinate range on a plane of 10,000 points when solved to 10⁻⁵).
class SparseLeastSquares
{
public:
    explicit SparseLeastSquares(int n);

    int getNofUnknowns() const { return n; }

    // Adds the row (or removes it again when add is false): N[k_s][k_t] ± a_s·a_t for every pair
    // of its entries and c[k_s] ∓ b·a_s. A row with a column outside 0..n−1 is ignored.
    void addRow(const int* columns, const float* coefficients, int count, float rightHandSide,
                bool add);
    // rowCount rows of rowLength entries each, one after the other: the same N and c, bit for
    // bit, as adding them one by one with addRow, but built on all cores. When given, layout
    // (a permutation of 0..n−1) is the order in which the rows of N are built and stored and in
    // which the solver walks them: rows that share many columns should lie close in it.
    void addRows(int rowCount, int rowLength, const int* columns, const float* coefficients,
                 const float* rightHandSides, const int* layout = nullptr);

    // Conjugate gradients on N·x = Aᵀb from the values x holds (2·pointCount of them, which
    // must be n) until the residual has dropped to tolerance relative to Aᵀb; x then holds the
    // solution. Returns the number of iterations. Gives up after a cap of 10·n iterations.
    int solve(float* x, int pointCount, float tolerance);

    // Told the iterations so far and the residual relative to Aᵀb (the measure the tolerance
    // bounds) when a solve starts and then whenever interval milliseconds have passed since it
    // was last told, on the thread that solves. Null for none.
    typedef std::function<void(int iterations, double relativeResidual)> Progress;
    void setProgress(Progress progress, int interval);

    // N[row][column], rounded to a float; 0 when not stored.
    float getNormalMatrixEntry(int row, int column) const;
    // c[row] = −(Aᵀb)[row].
    float getRightHandSide(int row) const
    {
        return static_cast<float>(c[static_cast<std::size_t>(row)]);
    }
    int getRowLength(int row) const { return rows[static_cast<std::size_t>(row)].length; }
    const int* getRowColumns(int row) const;
    const double* getRowValues(int row) const;
    std::size_t getNofEntries() const;
    // The residual's squared length |Aᵀb − N·x|² in double precision.
    double getSquaredResidual(const float* x) const;

private:
    struct Row
    {
        std::size_t start = 0;
        int length = 0;
        int capacity = 0;
    };

    // The value slot of N[row][column], appended when missing.
    double& entry(int row, int column);
    struct CompressedRows;
    // The copy of N that the solver works on.
    void compress(CompressedRows& compressed) const;

    int n;
    std::vector<Row> rows;
    // The rows of N in the order in which they are stored and multiplied.
    std::vector<int> layout;
    // The rows' entries, each row in a stretch of its own.
    std::vector<int> columns;
    std::vector<double> values;
    std::vector<double> c;
    Progress progress;
    int progressInterval = 0;
};
