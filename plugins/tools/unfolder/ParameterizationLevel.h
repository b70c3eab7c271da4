#pragma once

#include <memory>
#include <vector>

#include "SparseLeastSquares.h"
#include "Vector3D.h"

class NeighbourHood;

// One level of the multigrid hierarchy: the least-squares system whose solution gives every
// point of the level its texture coordinate (u, v). Smoothness equations, entered once at
// construction, ask the derivative of the parameterization towards each of a point's eight
// nearest neighbours to match the derivative interpolated on the far side of the point; fitting
// equations pin single points to the bitmap positions of the markers for one run.
class ParameterizationLevel
{
public:
    // Point flag: for at least one neighbour direction no smoothness equation could be formed.
    enum Flag
    {
        MISSING_EQUATION = 2
    };

    // Neither the neighbourhood (over the level's positions), the normals nor the coordinate
    // array (2m floats: all u, then all v) are owned. Enters the smoothness equations, on all
    // cores.
    ParameterizationLevel(NeighbourHood* neighbourHood, const Vector3D* normals,
                          float* coordinates);
    ParameterizationLevel(const ParameterizationLevel&) = delete;
    ParameterizationLevel& operator=(const ParameterizationLevel&) = delete;

    void setTolerance(float tolerance) { this->tolerance = tolerance; }
    float getTolerance() const { return tolerance; }

    // Keeps copies and enters, for each constraint, the equation that sets the coordinate of the
    // point at that index to (u, v). Constraints still entered from before are removed first;
    // an index outside the level is left out.
    void addFittingConstraints(const float* u, const float* v, const int* indices, int count);
    // Removes the entered constraint equations again; the copies stay.
    void removeFittingConstraints();
    int getNofFittingConstraints() const { return static_cast<int>(constraintIndices.size()); }
    bool areFittingConstraintsEntered() const { return constraintsEntered; }

    // Conjugate gradients on the coordinate array from its current values; returns the number of
    // iterations.
    int solve();

    int getFlags(unsigned int i) const { return flags[i]; }
    // The smoothness equations formed at construction (each gives a u and a v row).
    std::size_t getNofSmoothnessEquations() const { return smoothnessEquations; }
    unsigned int getNofPoints() const { return m; }
    SparseLeastSquares* getSparseLeastSquares() { return &solver; }
    NeighbourHood* getNeighbourHood() { return neighbourHood; }
    float* getCoordinates() { return coordinates; }

    // Enters (or removes) an equation Σ a_k·f(p_k) = b for u and for v, each row scaled so that
    // the absolute values of its coefficients and right-hand side sum to the weight.
    void enterEquation(const int* points, const float* coefficients, int count, float bu, float bv,
                       float weight, bool add);

private:
    void enterSmoothnessEquations();

    NeighbourHood* neighbourHood;
    const Vector3D* positions;
    const Vector3D* normals;
    float* coordinates;
    unsigned int m;
    SparseLeastSquares solver;
    std::vector<int> flags;
    std::vector<float> constraintU;
    std::vector<float> constraintV;
    std::vector<int> constraintIndices;
    bool constraintsEntered = false;
    float tolerance = 0.001f;
    std::size_t smoothnessEquations = 0;
};
