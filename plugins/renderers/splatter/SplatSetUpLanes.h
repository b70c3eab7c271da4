#pragma once

// The splat set-up written once for lanes of surfels: one lane with float, bool and int, or eight
// with the vector types of SplatSetUpAvx2.cpp. Every lane goes through the same operations in the
// same order whatever the lane type, and IEEE arithmetic rounds each of them the same way in
// scalar and vector registers, so both give the same splats bit for bit. Surfels that draw
// nothing are masked out instead of leaving early.
//
// Everything here has internal linkage, so that the copy compiled for the vector instructions is
// never linked in place of the plain one.

#include <cstdint>

#include "SplatRasterizer.h"
#include "model/SurfelInterface.h"

namespace
{

const float largestHalfExtent = 1.0e6f;

// The attributes of a lane of surfels.
template <class F, class I> struct SplatLaneSurfels
{
    F position[3];
    F normal[3];
    F radius;
    I diffuseColor;
    I specularColor;
    I flags;
    F ambientCoefficient;
    F diffuseCoefficient;
    F specularCoefficient;
    I exponent;
};

// The set-up splats of a lane; valid tells which lanes draw.
template <class F, class M> struct SplatLaneSetUps
{
    F xs;
    F ys;
    F z;
    F zNear;
    F zFar;
    F depthSlopeX;
    F depthSlopeY;
    F a;
    F b;
    F cc;
    F weightScale;
    F normal[3];
    F colour[3];
    F x0;
    F y0;
    F x1;
    F y1;
    M clipped;
    M valid;
};

// The operations of one lane.
inline float lanesSqrt(float x)
{
    return __builtin_sqrtf(x);
}
inline float lanesFloor(float x)
{
    return __builtin_floorf(x);
}
inline float lanesAbs(float x)
{
    return __builtin_fabsf(x);
}
// As std::max(a, b): b only when a < b.
inline float lanesMax(float a, float b)
{
    return a < b ? b : a;
}
inline float lanesSelect(bool m, float a, float b)
{
    return m ? a : b;
}
inline bool lanesNone(bool m)
{
    return !m;
}
inline bool lanesTest(int x, int bits)
{
    return (x & bits) != 0;
}
inline int lanesHalve(int x)
{
    return x >> 1;
}
inline bool lanesAnyAbove(int x)
{
    return x > 0;
}
inline float lanesByte(int x, int shift)
{
    return static_cast<float>((static_cast<uint32_t>(x) >> shift) & 0xffu);
}

template <class F, class M, class I> F lanesDot(const F* a, const F* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

template <class F, class M, class I> F lanesPower(F base, I exponent)
{
    F result = F(1.0f);
    while (lanesAnyAbove(exponent))
    {
        result = lanesSelect(lanesTest(exponent, 1), result * base, result);
        base = base * base;
        exponent = lanesHalve(exponent);
    }
    return result;
}

template <class F, class M, class I>
void lanesColour(const SplatContext& context, SplatLights lights,
                 const SplatLaneSurfels<F, I>& surfel, const F* view, SplatLaneSetUps<F, M>* s)
{
    F* c = s->colour;
    c[0] = lanesByte(surfel.diffuseColor, 16);
    c[1] = lanesByte(surfel.diffuseColor, 8);
    c[2] = lanesByte(surfel.diffuseColor, 0);
    const I flags = surfel.flags;
    if (context.mode & SPLAT_SELECTION_TINT)
    {
        const M selected = lanesTest(flags, SurfelInterface::SELECTED);
        const int selections[3] = {SurfelInterface::SELECTION_1, SurfelInterface::SELECTION_2,
                                   SurfelInterface::SELECTION_3};
        for (int channel = 0; channel < 3; ++channel)
        {
            const M tinted = selected & lanesTest(flags, selections[channel]);
            for (int i = 0; i < 3; ++i)
            {
                c[i] = lanesSelect(tinted, c[i] * F(0.5f), c[i]);
            }
            c[channel] = lanesSelect(tinted, c[channel] + F(122.0f), c[channel]);
        }
    }
    if (context.mode & SPLAT_SHADOW_MARKING)
    {
        const M marked = lanesTest(flags, SurfelInterface::MARKED);
        for (int i = 0; i < 3; ++i)
        {
            c[i] = lanesSelect(marked, F(0.0f), c[i]);
        }
    }
    if (!context.shading)
    {
        return;
    }
    const F specularColour[3] = {lanesByte(surfel.specularColor, 16),
                                 lanesByte(surfel.specularColor, 8),
                                 lanesByte(surfel.specularColor, 0)};
    const F ka = surfel.ambientCoefficient;
    const F kd = surfel.diffuseCoefficient;
    const F ks = surfel.specularCoefficient;
    const F* n = s->normal;
    F lit[3] = {F(0.0f), F(0.0f), F(0.0f)};
    for (int k = 0; k < lights.count; ++k)
    {
        const Light& light = lights.data[k];
        const F l[3] = {F(light.vector[0]), F(light.vector[1]), F(light.vector[2])};
        const F d = lanesMax(lanesDot<F, M, I>(n, l), F(0.0f));
        // A light behind the surface gives no highlight either.
        const F reflected[3] = {F(2.0f) * d * n[0] - l[0], F(2.0f) * d * n[1] - l[1],
                                F(2.0f) * d * n[2] - l[2]};
        const F highlight =
            lanesSelect(d > F(0.0f),
                        lanesPower<F, M, I>(lanesMax(lanesDot<F, M, I>(reflected, view), F(0.0f)),
                                            surfel.exponent),
                        F(0.0f));
        for (int i = 0; i < 3; ++i)
        {
            lit[i] = lit[i] + (F(light.ambient[i]) * c[i] * ka +
                               F(light.diffuseSpecular[i]) *
                                   (c[i] * kd * d + specularColour[i] * ks * highlight));
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        c[i] = lit[i];
    }
}

// What the projection leaves of a lane of surfels for the rest of the set-up.
template <class F> struct SplatLaneCulled
{
    F view[2]; // the first two of (-x / z, -y / z, -1), from the surfel toward the eye
    F normal[3];
    F facing;
    F xs;
    F ys;
    F z;
    F radius;
};

// Clips one axis of the lanes' pixel rectangles, [low, high], to [0, size - 1]: a side past the
// picture's edge counts as clipped, and a rectangle wholly outside draws nothing.
template <class F, class M> void lanesClip(F* low, F* high, F size, M* clipped, M* valid)
{
    M clip = *low < F(0.0f);
    *low = lanesSelect(clip, F(0.0f), *low);
    *clipped = *clipped | clip;
    *valid = *valid & !(clip & (*high < F(0.0f)));
    clip = *high >= size;
    *high = lanesSelect(clip, size - F(1.0f), *high);
    *clipped = *clipped | clip;
    *valid = *valid & !(clip & (*low >= size));
}

// Projects a lane of surfels and tells which may draw: in front of the eye, facing it, on the
// picture. This is the cheap part, so the lanes that fail it can be left out of the rest.
template <class F, class M, class I>
M lanesCull(const SplatContext& context, const F* position, const F* normal, F radius, M valid,
            SplatLaneCulled<F>* c)
{
    const SplatCamera& camera = *context.camera;
    const float* r = camera.rotation;
    const float* t = camera.translation;
    const F* p = position;
    const F x = F(r[0]) * p[0] + F(r[1]) * p[1] + F(r[2]) * p[2] + F(t[0]);
    const F y = F(r[3]) * p[0] + F(r[4]) * p[1] + F(r[5]) * p[2] + F(t[1]);
    const F z = F(r[6]) * p[0] + F(r[7]) * p[1] + F(r[8]) * p[2] + F(t[2]);
    valid = valid & (z > F(context.nearPlane)) & (z < F(context.farPlane));
    if (lanesNone(valid))
    {
        return valid;
    }
    const F inverseZ = F(1.0f) / z;

    const float* m = camera.normalMatrix;
    F* n = c->normal;
    n[0] = F(m[0]) * normal[0] + F(m[1]) * normal[1] + F(m[2]) * normal[2];
    n[1] = F(m[3]) * normal[0] + F(m[4]) * normal[1] + F(m[5]) * normal[2];
    n[2] = F(m[6]) * normal[0] + F(m[7]) * normal[1] + F(m[8]) * normal[2];
    const F v[3] = {-x * inverseZ, -y * inverseZ, F(-1.0f)};
    F facing = lanesDot<F, M, I>(n, v);
    if (context.mode & SPLAT_TWO_SIDED_NORMALS)
    {
        const M back = facing < F(0.0f);
        for (int i = 0; i < 3; ++i)
        {
            n[i] = lanesSelect(back, -n[i], n[i]);
        }
        facing = lanesSelect(back, -facing, facing);
    }
    // Back faces, surfels seen edge-on and broken normals draw nothing.
    valid = valid & (facing > F(0.0f));
    if (lanesNone(valid))
    {
        return valid;
    }

    const F xs = (x * inverseZ + F(context.tanW)) * F(context.kx);
    const F ys = (y * inverseZ + F(context.tanH)) * F(context.ky);
    valid = valid & (radius > F(0.0f));
    // The radius is in object units; the object's scale makes it camera units.
    const F screenRadius = radius * F(camera.scale) * inverseZ;
    const F rx = screenRadius * F(context.kx);
    const F ry = screenRadius * F(context.ky);
    const F width = F(static_cast<float>(context.width));
    const F height = F(static_cast<float>(context.height));
    valid = valid & (xs >= -rx) & (xs < width + rx) & (ys >= -ry) & (ys < height + ry);
    c->view[0] = v[0];
    c->view[1] = v[1];
    c->facing = facing;
    c->xs = xs;
    c->ys = ys;
    c->z = z;
    c->radius = radius;
    return valid;
}

// Shapes, clips, colours and lights a lane of projected surfels; lanes outside valid stay out.
template <class F, class M, class I>
void lanesShape(const SplatContext& context, SplatLights lights, const SplatLaneCulled<F>& c,
                const SplatLaneSurfels<F, I>& surfel, M valid, SplatLaneSetUps<F, M>* s)
{
    const SplatCamera& camera = *context.camera;
    F* n = s->normal;
    for (int i = 0; i < 3; ++i)
    {
        n[i] = c.normal[i];
    }
    F v[3] = {c.view[0], c.view[1], F(-1.0f)};
    const F facing = c.facing;
    const F xs = c.xs;
    const F ys = c.ys;
    const F z = c.z;
    const F radius = c.radius;
    const F width = F(static_cast<float>(context.width));
    const F height = F(static_cast<float>(context.height));

    const F inverseViewLength = F(1.0f) / lanesSqrt(lanesDot<F, M, I>(v, v));
    for (int i = 0; i < 3; ++i)
    {
        v[i] = v[i] * inverseViewLength;
    }
    const F cosTheta = facing * inverseViewLength;
    valid = valid & (cosTheta > F(0.0f));

    const F e = F(-1.0f) / cosTheta;
    const F f = lanesMax(e, F(-context.depthSlopeClamp));
    const F u1[3] = {n[0] * v[0] - cosTheta, n[0] * v[1], n[0] * v[2]};
    const F u2[3] = {n[1] * v[0], n[1] * v[1] - cosTheta, n[1] * v[2]};
    const F u1Length = lanesSqrt(lanesDot<F, M, I>(u1, u1));
    const F inverseU1Length = F(1.0f) / u1Length;
    const F t1[3] = {u1[0] * inverseU1Length, u1[1] * inverseU1Length, u1[2] * inverseU1Length};
    const F t2[3] = {n[1] * t1[2] - n[2] * t1[1], n[2] * t1[0] - n[0] * t1[2],
                     n[0] * t1[1] - n[1] * t1[0]};

    // Pixel offsets to tangent-plane offsets in units of the radius: J = [[bigN, bigO], [0, bigM]].
    const F k = z * F(context.pixelSize);
    const F perRadius = e * k / radius;
    const F bigN = perRadius * u1Length;
    const F bigO = perRadius * lanesDot<F, M, I>(t1, u2);
    const F bigM = perRadius * lanesDot<F, M, I>(t2, u2);

    const F slope = f * v[2] * z * F(context.pixelSize) * F(camera.scale);
    const F qx = slope * n[0];
    const F qy = slope * n[1];

    const F kappa = F(context.kappa);
    const F bigA = bigN * bigN;
    const F bigB = F(2.0f) * bigN * bigO;
    const F bigC = bigO * bigO + bigM * bigM;
    const F d =
        (F(4.0f) * bigA * bigC - bigB * bigB) * (bigC * qx * qx - bigB * qx * qy + bigA * qy * qy);
    const M sloped = d > F(0.0f);
    const F gOverD = lanesSqrt(d * kappa) / d;
    const F hx =
        lanesSelect(sloped, lanesAbs(qx * (F(2.0f) * bigC * qx - bigB * qy) * gOverD), F(0.0f));
    const F hy =
        lanesSelect(sloped, lanesAbs(qy * (bigB * qx - F(2.0f) * bigA * qy) * gOverD), F(0.0f));
    F zFar = z + hx + hy;
    F zNear = z - hx - hy;
    const F tau = F(camera.scale);
    const M thin = zFar - zNear < tau;
    zFar = lanesSelect(thin, zFar + F(0.5f) * tau, zFar);
    zNear = lanesSelect(thin, zNear - F(0.5f) * tau, zNear);

    // The reconstruction kernel pulled back to the screen, plus the unit low-pass filter.
    const F jacobian = bigN * bigM;
    const F inverseSquare = F(1.0f) / (jacobian * jacobian);
    valid = valid & (inverseSquare < F(1.0e30f));
    const F v11 = (bigM * bigM + bigO * bigO) * inverseSquare + F(1.0f);
    const F v12 = -bigN * bigO * inverseSquare;
    const F v22 = bigA * inverseSquare + F(1.0f);
    const F inverseDet = F(1.0f) / (v11 * v22 - v12 * v12);
    s->a = v22 * inverseDet;
    s->b = F(-2.0f) * v12 * inverseDet;
    s->cc = v11 * inverseDet;
    s->weightScale =
        F(1.0f) / lanesSqrt((bigA + F(1.0f)) * bigM * bigM + bigO * bigO + bigA + F(1.0f));

    // The half-extents of q < kappa, 2 sqrt(cc kappa / (4 a cc - b^2)) and
    // 2 sqrt(a kappa / (4 a cc - b^2)), are sqrt(kappa v11) and sqrt(kappa v22). Larger splats
    // come only from degenerate surfels; they are dropped rather than converted to int.
    const F hxe = lanesSqrt(kappa * v11);
    const F hye = lanesSqrt(kappa * v22);
    valid = valid & (hxe < F(largestHalfExtent)) & (hye < F(largestHalfExtent));
    // Rounding down on both sides, so that a splat reaching past the left or bottom edge counts
    // as clipped.
    F x0 = lanesFloor(xs - hxe);
    F x1 = lanesFloor(xs + hxe) + F(1.0f);
    F y0 = lanesFloor(ys - hye);
    F y1 = lanesFloor(ys + hye) + F(1.0f);
    // No lane is clipped yet: a comparison that is false in every lane.
    M clipped = F(0.0f) < F(0.0f);
    lanesClip(&x0, &x1, width, &clipped, &valid);
    lanesClip(&y0, &y1, height, &clipped, &valid);
    s->x0 = x0;
    s->y0 = y0;
    s->x1 = x1;
    s->y1 = y1;
    s->clipped = clipped;
    s->valid = valid;
    s->xs = xs;
    s->ys = ys;
    s->z = z;
    s->zNear = zNear;
    s->zFar = zFar;
    s->depthSlopeX = qx;
    s->depthSlopeY = qy;
    lanesColour<F, M, I>(context, lights, surfel, v, s);
}

// The whole set-up of a lane of surfels.
template <class F, class M, class I>
void lanesSetUp(const SplatContext& context, SplatLights lights,
                const SplatLaneSurfels<F, I>& surfel, M valid, SplatLaneSetUps<F, M>* s)
{
    SplatLaneCulled<F> culled;
    valid =
        lanesCull<F, M, I>(context, surfel.position, surfel.normal, surfel.radius, valid, &culled);
    if (lanesNone(valid))
    {
        s->valid = valid;
        return;
    }
    lanesShape<F, M, I>(context, lights, culled, surfel, valid, s);
}

// The splat of one lane that draws.
inline void splatStoreLane(const SplatLaneSetUps<float, bool>& s, SplatSetup* out)
{
    out->xs = s.xs;
    out->ys = s.ys;
    out->z = s.z;
    out->zNear = s.zNear;
    out->zFar = s.zFar;
    out->depthSlopeX = s.depthSlopeX;
    out->depthSlopeY = s.depthSlopeY;
    out->a = s.a;
    out->b = s.b;
    out->cc = s.cc;
    out->weightScale = s.weightScale;
    for (int i = 0; i < 3; ++i)
    {
        out->normal[i] = s.normal[i];
        out->colour[i] = s.colour[i];
    }
    out->rect = {static_cast<int>(s.x0), static_cast<int>(s.y0), static_cast<int>(s.x1),
                 static_cast<int>(s.y1)};
    out->clipped = s.clipped;
}

} // namespace
