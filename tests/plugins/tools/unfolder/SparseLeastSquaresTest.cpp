/*
 * Checks a solver that folds rows of the form a·x = b into a normal matrix N and a vector c, then
 * finds x by iteration. Rows go in singly through addRow or in bulk through addRows, and both ways
 * must give the same N and c to the last bit, whatever the thread count or row layout. solve works
 * in place on x and is told the number of points, which is half the number of unknowns. The small
 * tests use numbers that can be worked out by hand, while the large ones share the random rows and
 * the comparison below.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "SparseLeastSquares.h"
#include "services/WorkerPool.h"

namespace
{

// Entry e of row r sits at r * length + e in both columns and coefficients, and rightHandSides has
// one value per row. In this flat form the arrays can be handed to addRows as they are.
struct Rows
{
    int length;
    std::vector<int> columns;
    std::vector<float> coefficients;
    std::vector<float> rightHandSides;
};

// Random rows over n unknowns, some with a column twice.
Rows randomRows(int n, int count, int length, unsigned int seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> column(0, n - 1);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    Rows rows{length, {}, {}, {}};
    for (int r = 0; r < count; ++r)
    {
        for (int e = 0; e < length; ++e)
        {
            // Rows 0, 7, 14 and so on repeat the column of their first entry in the second. Such a
            // row means (a + b)·x for that unknown, a case in which bulk and single adding could
            // easily come apart.
            rows.columns.push_back(e == 1 && r % 7 == 0 ? rows.columns.back() : column(random));
            rows.coefficients.push_back(value(random));
        }
        rows.rightHandSides.push_back(value(random));
    }
    return rows;
}

void addOneByOne(SparseLeastSquares& solver, const Rows& rows)
{
    for (std::size_t r = 0; r < rows.rightHandSides.size(); ++r)
    {
        solver.addRow(&rows.columns[r * rows.length], &rows.coefficients[r * rows.length],
                      rows.length, rows.rightHandSides[r], true);
    }
}

// N and c entry by entry, bit for bit.
void expectSame(const SparseLeastSquares& a, const SparseLeastSquares& b, int n)
{
    // Float sums depend on the order of their terms, so exact equality also demands that
    // contributions are added in the same order. Columns are compared by position, so their order
    // within a row counts too. A failed ASSERT leaves only this helper, and the calling test goes
    // on.
    for (int row = 0; row < n; ++row)
    {
        ASSERT_EQ(a.getRowLength(row), b.getRowLength(row)) << "row " << row;
        for (int e = 0; e < a.getRowLength(row); ++e)
        {
            ASSERT_EQ(a.getRowColumns(row)[e], b.getRowColumns(row)[e]);
            ASSERT_EQ(a.getRowValues(row)[e], b.getRowValues(row)[e]) << row << "," << e;
        }
        ASSERT_EQ(a.getRightHandSide(row), b.getRightHandSide(row)) << "row " << row;
    }
}

} // namespace

TEST(SparseLeastSquares, AccumulatesTheNormalEquationsOfItsRows)
{
    SparseLeastSquares solver(4);
    const int columns[2] = {1, 3};
    const float coefficients[2] = {2.0f, -0.5f};
    // This is the row 2·x1 - 0.5·x3 = 3. N receives the products of its coefficients and c
    // receives minus coefficient times right-hand side: N(1,1) = 4, N(1,3) = -1, N(3,3) = 0.25,
    // c(1) = -6, c(3) = 1.5.
    solver.addRow(columns, coefficients, 2, 3.0f, true);
    // Length 1 uses the first entry alone, the row 2·x1 = 1. It brings N(1,1) to 4 + 4 = 8 and
    // c(1) to -6 - 2 = -8, and leaves column 3 as it was.
    solver.addRow(columns, coefficients, 1, 1.0f, true);
    EXPECT_FLOAT_EQ(solver.getNormalMatrixEntry(1, 1), 8.0f);
    EXPECT_FLOAT_EQ(solver.getNormalMatrixEntry(1, 3), -1.0f);
    EXPECT_FLOAT_EQ(solver.getNormalMatrixEntry(3, 1), -1.0f);
    EXPECT_FLOAT_EQ(solver.getNormalMatrixEntry(3, 3), 0.25f);
    // No row touched unknown 0, so its entry is not stored and has to read as zero.
    EXPECT_EQ(solver.getNormalMatrixEntry(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(solver.getRightHandSide(1), -8.0f);
    EXPECT_FLOAT_EQ(solver.getRightHandSide(3), 1.5f);
    EXPECT_EQ(solver.getRightHandSide(0), 0.0f);
}

TEST(SparseLeastSquares, RemovingARowRestoresNAndCButKeepsItsEntries)
{
    SparseLeastSquares solver(3);
    const int columns[2] = {0, 2};
    const float coefficients[2] = {0.25f, 0.5f};
    solver.addRow(columns, coefficients, 2, 0.75f, true);
    // The last argument false takes the row out again. N(0,2) went from 0 to 0.25 · 0.5 = 0.125,
    // and subtracting the same product cancels exactly, so the checks can ask for a plain 0.
    solver.addRow(columns, coefficients, 2, 0.75f, false);
    EXPECT_EQ(solver.getNormalMatrixEntry(0, 2), 0.0f);
    EXPECT_EQ(solver.getRightHandSide(2), 0.0f);
    // Columns 0 and 2 stay in row 0 with value zero, so removing a row changes values but not the
    // structure of N.
    EXPECT_EQ(solver.getRowLength(0), 2);
}

TEST(SparseLeastSquares, IgnoresARowWithAColumnOutsideTheUnknowns)
{
    SparseLeastSquares solver(2);
    const int columns[2] = {0, 2};
    const float coefficients[2] = {1.0f, 1.0f};
    // With two unknowns the columns are 0 and 1, so column 2 rules out the whole row. Its valid
    // column 0 must not be entered either, or N and c would hold half an equation.
    solver.addRow(columns, coefficients, 2, 1.0f, true);
    EXPECT_EQ(solver.getNofEntries(), 0u);
    EXPECT_EQ(solver.getRightHandSide(0), 0.0f);
}

TEST(SparseLeastSquares, RowsAddedAtOnceEqualRowsAddedOneByOneForAnyThreadCount)
{
    const int n = 3000;
    const Rows first = randomRows(n, 9000, 4, 1);
    const Rows second = randomRows(n, 3000, 3, 2);
    SparseLeastSquares serial(n);
    addOneByOne(serial, first);
    addOneByOne(serial, second);
    for (int threads : {1, 5})
    {
        // Rows that share an unknown add to the same matrix row, so the way the work is split
        // between threads must not alter the order in which they are summed.
        WorkerPool::getInstance()->setThreadCount(threads);
        SparseLeastSquares batched(n);
        batched.addRows(9000, 4, first.columns.data(), first.coefficients.data(),
                        first.rightHandSides.data());
        // Onto rows that hold entries already.
        batched.addRows(3000, 3, second.columns.data(), second.coefficients.data(),
                        second.rightHandSides.data());
        expectSame(serial, batched, n);
    }
    // Built in another order, row for row the same.
    std::vector<int> layout(n);
    for (int k = 0; k < n; ++k)
    {
        // 7 and 3000 share no factor, so each row number comes up exactly once: k = 428 gives 2996
        // and k = 429 wraps round to 3.
        layout[k] = (k * 7) % n;
    }
    SparseLeastSquares reordered(n);
    reordered.addRows(9000, 4, first.columns.data(), first.coefficients.data(),
                      first.rightHandSides.data(), layout.data());
    reordered.addRows(3000, 3, second.columns.data(), second.coefficients.data(),
                      second.rightHandSides.data());
    expectSame(serial, reordered, n);
    // The pool is shared by the whole process. Dropping it keeps the thread count of 5 from
    // reaching later tests.
    WorkerPool::destroyInstance();
}

TEST(SparseLeastSquares, TwinRowsLaidOutSideBySideSolveAsAnyOtherLayout)
{
    // u and v rows of the same equations, which the solver keeps once, and a row for each of
    // u and v that differ, which it keeps apart.
    const int m = 400;
    const Rows equations = randomRows(m, 1600, 4, 4);
    std::vector<int> vColumns;
    for (int c : equations.columns)
    {
        // Shifting the columns by m states the same equation for the v half, with coefficients and
        // right-hand sides unchanged.
        vColumns.push_back(c + m);
    }
    std::vector<int> interleaved;
    for (int p = 0; p < m; ++p)
    {
        // Gives 0, 400, 1, 401 and so on, which puts the two rows of a point next to each other.
        interleaved.push_back(p);
        interleaved.push_back(p + m);
    }
    std::vector<float> solutions[2];
    for (int variant = 0; variant < 2; ++variant)
    {
        SparseLeastSquares solver(2 * m);
        solver.addRows(1600, 4, equations.columns.data(), equations.coefficients.data(),
                       equations.rightHandSides.data(),
                       variant == 0 ? interleaved.data() : nullptr);
        solver.addRows(1600, 4, vColumns.data(), equations.coefficients.data(),
                       equations.rightHandSides.data());
        const int u = 5, v = 5 + m;
        const float a = 0.7f, b = 0.2f;
        // Only point 5 gets these rows. They add 0.49 to the diagonal of its u row but 0.04 to
        // that of its v row, and differ in c as well, so the two halves are no longer equal there.
        solver.addRow(&u, &a, 1, 0.3f, true);
        solver.addRow(&v, &b, 1, -0.4f, true);
        solutions[variant].assign(2 * m, 0.0f);
        solver.solve(solutions[variant].data(), m, 1e-7f);
        // 1600 random equations for 400 unknowns contradict one another and cannot all be met.
        // What comes close to zero is the residual of the normal equations.
        EXPECT_LT(solver.getSquaredResidual(solutions[variant].data()), 1e-8);
    }
    for (int k = 0; k < 2 * m; ++k)
    {
        EXPECT_NEAR(solutions[0][k], solutions[1][k], 1e-3f) << k;
    }
}

TEST(SparseLeastSquares, SolvesAPositiveDefiniteSystemToTheTolerance)
{
    // Rows of a small overdetermined system; the least-squares solution is exact for
    // consistent rows.
    const int n = 6;
    SparseLeastSquares solver(n);
    const float truth[n] = {0.5f, -1.0f, 2.0f, 0.25f, 1.5f, -0.75f};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int r = 0; r < 30; ++r)
    {
        // The offsets 0, 1 and 3 stay apart modulo 6, so a row has three different columns: r = 4
        // gives 4, 5 and 1.
        int columns[3] = {r % n, (r + 1) % n, (r + 3) % n};
        float coefficients[3];
        double b = 0.0;
        for (int e = 0; e < 3; ++e)
        {
            coefficients[e] = value(random);
            b += coefficients[e] * truth[columns[e]];
        }
        solver.addRow(columns, coefficients, 3, static_cast<float>(b), true);
    }
    std::vector<float> x(n, 0.0f);
    // The count is in points of two unknowns each, so 6 unknowns are passed as 3.
    const int iterations = solver.solve(x.data(), n / 2, 1e-6f);
    EXPECT_GT(iterations, 0);
    for (int k = 0; k < n; ++k)
    {
        EXPECT_NEAR(x[k], truth[k], 1e-4f) << k;
    }
}

TEST(SparseLeastSquares, ASolveWithoutRightHandSideEndsWithinTheCap)
{
    // The threshold is zero: only an exact zero residual ends the loop, which rounding may never
    // give; the cap of 10·n iterations ends it then.
    SparseLeastSquares solver(2);
    const int columns[2] = {0, 1};
    const float first[2] = {1.0f, 1e-3f};
    const float second[2] = {1.0f, -0.999f};
    // The two rows say x0 + 0.001·x1 = 0 and x0 - 0.999·x1 = 0. Their difference is x1 = 0, so
    // zero is the only solution, and starting from (1, 1) gives the solver something to remove.
    solver.addRow(columns, first, 2, 0.0f, true);
    solver.addRow(columns, second, 2, 0.0f, true);
    float x[2] = {1.0f, 1.0f};
    EXPECT_LE(solver.solve(x, 1, 0.001f), 20);
    EXPECT_TRUE(std::isfinite(x[0]) && std::isfinite(x[1]));
    EXPECT_LT(std::fabs(x[0]) + std::fabs(x[1]), 1e-3f);
}

TEST(SparseLeastSquares, ASolveOfTheWrongSizeChangesNothing)
{
    SparseLeastSquares solver(4);
    const int column = 0;
    const float one = 1.0f;
    solver.addRow(&column, &one, 1, 1.0f, true);
    float x[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // 3 points would need 6 unknowns and the solver has 4, so the call must return 0 iterations
    // and leave x alone. With the matching count of 2, x[0] would move towards 1.
    EXPECT_EQ(solver.solve(x, 3, 0.001f), 0);
    EXPECT_EQ(x[0], 0.0f);
}
