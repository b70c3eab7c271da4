#include "GridResampler.h"

#include <algorithm>
#include <cmath>

#include "UnfolderLog.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "painting/Painter.h"
#include "resources/Brush.h"

namespace
{

const int gaussianEntries = 1024;
// Footprints stretched further than this are left out: their few cells would be far apart.
const float largestAnisotropy = 20.0f;

int truncated(float value)
{
    return static_cast<int>(value);
}

// The mean of a colour channel, rounded: truncating would make a uniform colour one level
// darker wherever the weights do not sum exactly.
int meanChannel(float sum, float weight)
{
    return std::clamp(static_cast<int>(std::floor(sum / weight + 0.5f)), 0, 255);
}

} // namespace

GridResampler::GridResampler(int width, int height, float coverageThreshold)
    : width(std::max(width, 0)), height(std::max(height, 0)), coverageThreshold(coverageThreshold),
      cells(static_cast<std::size_t>(this->width) * static_cast<std::size_t>(this->height)),
      gaussian(gaussianEntries)
{
    for (int i = 0; i < gaussianEntries; ++i)
    {
        gaussian[static_cast<std::size_t>(i)] = static_cast<float>(
            std::exp(-0.5 * cutoff * cutoff * i / (gaussianEntries - 1)) * 0.15915493866300567);
    }
}

void GridResampler::clear()
{
    for (ResampleCell& cell : cells)
    {
        SurfelInterface* source = cell.sourceSurfel;
        cell = ResampleCell();
        cell.sourceSurfel = source;
    }
}

float GridResampler::getCellWeight(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
    {
        return 0.0f;
    }
    return cells[index(x, y)].weight;
}

void GridResampler::splat(SurfelInterface* s, float u, float v, float* jacobian, const Vector3D& t1,
                          const Vector3D& t2)
{
    if (s == nullptr || cells.empty())
    {
        return;
    }
    const Vector3D p = s->getPosition();
    const Vector3D n = s->getNormal();
    const float r = s->getRadius();
    const unsigned int colour = s->getDiffuseColor();
    const float red = static_cast<float>((colour >> 16) & 0xff);
    const float green = static_cast<float>((colour >> 8) & 0xff);
    const float blue = static_cast<float>(colour & 0xff);

    // The derivative in cells per unit length.
    jacobian[0] *= static_cast<float>(width - 1);
    jacobian[1] *= static_cast<float>(width - 1);
    jacobian[2] *= static_cast<float>(height - 1);
    jacobian[3] *= static_cast<float>(height - 1);
    const float j00 = jacobian[0], j01 = jacobian[1], j10 = jacobian[2], j11 = jacobian[3];

    // The surfel's disk in cells, centred so that u = 0 and u = 1 land on the middles of the
    // first and the last column.
    const float m00 = r * j00, m01 = r * j01, m10 = r * j10, m11 = r * j11;
    const float cx = (width - 1) * u + 0.5f;
    const float cy = (height - 1) * v + 0.5f;
    const float ex = 3.0f * (std::fabs(m00) + std::fabs(m01));
    const float ey = 3.0f * (std::fabs(m10) + std::fabs(m11));

    const float delta = m00 * m11 - m01 * m10;
    const float steps = j00 * j11 - j01 * j10;
    if (!(delta != 0.0f) || !(steps != 0.0f) || !std::isfinite(delta) || !std::isfinite(steps) ||
        !std::isfinite(ex) || !std::isfinite(ey) || !std::isfinite(cx) || !std::isfinite(cy))
    {
        // The derivative does not say where the surfel goes or how large it is.
        return;
    }
    const float delta2 = delta * delta;
    const float qxx = (m10 * m10 + m11 * m11) / delta2;
    const float qxy = -(m00 * m10 + m01 * m11) / delta2;
    const float qyy = (m00 * m00 + m01 * m01) / delta2;

    const float mean = 0.5f * (qxx + qyy);
    const float spread = 0.5f * std::sqrt((qxx - qyy) * (qxx - qyy) + 4.0f * qxy * qxy);
    const float larger = mean + spread;
    const float smaller = mean - spread;
    if (!(std::fabs(larger / smaller) <= largestAnisotropy) ||
        !(std::fabs(smaller / larger) <= largestAnisotropy))
    {
        return;
    }

    // One cell to the right and one down, on the surface.
    const Vector3D stepX = (t1 * j11 - t2 * j10) / steps;
    const Vector3D stepY = (t2 * j00 - t1 * j01) / steps;
    const float cellSize =
        std::max(std::fabs(j01) + std::fabs(j11), std::fabs(j00) + std::fabs(j10)) /
        std::fabs(steps);

    // The box is clamped in floats first, so that a footprint far outside the grid cannot
    // overflow the conversion to int.
    const auto clampedTrunc = [](float value, int last)
    { return truncated(std::clamp(value, -2.0f, static_cast<float>(last) + 2.0f)); };
    const int x0 = std::clamp(clampedTrunc(cx - ex, width - 1) - 1, 0, width - 1);
    const int x1 = std::clamp(clampedTrunc(cx + ex, width - 1) + 1, 0, width - 1);
    const int y0 = std::clamp(clampedTrunc(cy - ey, height - 1) - 1, 0, height - 1);
    const int y1 = std::clamp(clampedTrunc(cy + ey, height - 1) + 1, 0, height - 1);
    const float cutoff2 = cutoff * cutoff;

    for (int y = y0; y <= y1; ++y)
    {
        const float dy = y + 0.5f - cy;
        float dx = x0 + 0.5f - cx;
        // The quadratic form along the row: its value, and its first difference, which grows by
        // 2·Qxx a cell.
        float e = qxx * dx * dx + 2.0f * qxy * dx * dy + qyy * dy * dy;
        float de = qxx * (2.0f * dx + 1.0f) + 2.0f * qxy * dy;
        const float dde = 2.0f * qxx;
        ResampleCell* cell = &cells[index(x0, y)];
        for (int x = x0; x <= x1; ++x, ++cell, dx += 1.0f)
        {
            if (e < cutoff2)
            {
                const int entry =
                    std::clamp(truncated(e / cutoff2 * gaussianEntries), 0, gaussianEntries - 1);
                const float w = gaussian[static_cast<std::size_t>(entry)];
                cell->weight += w;
                cell->positionSum += (p + stepX * dx + stepY * dy) * w;
                cell->normalSum += n * w;
                cell->radiusSum += w * cellSize;
                cell->redSum += w * red;
                cell->greenSum += w * green;
                cell->blueSum += w * blue;
                cell->sourceSurfel = s;
            }
            e += de;
            de += dde;
        }
    }
}

bool GridResampler::generate(const Brush* brush, float sculptScale)
{
    grid = QVector<SurfelInterface*>(static_cast<qsizetype>(cells.size()), nullptr);
    generated = 0;
    Object* object = Scene::getInstance()->getActiveObject();
    if (brush == nullptr || object == nullptr || cells.empty() ||
        brush->getSize() != QSize(width, height))
    {
        return false;
    }
    SurfelCollection* collection = object->getSurfelCollection();
    Scene* scene = Scene::getInstance();
    double cellSizes = 0.0;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const ResampleCell& cell = cells[index(x, y)];
            // A negative threshold must not make surfels of cells that nothing reached.
            if (!(cell.weight > coverageThreshold) || !(cell.weight > 0.0f) ||
                cell.sourceSurfel == nullptr)
            {
                continue;
            }
            SurfelInterface* surfel = collection->addSurfel(cell.sourceSurfel, false);
            if (surfel == nullptr)
            {
                continue;
            }
            const int red = meanChannel(cell.redSum, cell.weight);
            const int green = meanChannel(cell.greenSum, cell.weight);
            const int blue = meanChannel(cell.blueSum, cell.weight);
            scene->setSurfelPosition(surfel, cell.positionSum / cell.weight, false);
            scene->setSurfelNormal(surfel, cell.normalSum.normalized(), false);
            scene->setSurfelRadius(surfel, cell.radiusSum / cell.weight, false);
            cellSizes += cell.radiusSum / cell.weight;
            scene->setSurfelDiffuseColor(
                surfel, 0xff000000u | static_cast<unsigned int>(red << 16 | green << 8 | blue),
                false);
            grid[static_cast<qsizetype>(index(x, y))] = surfel;
            ++generated;
        }
    }
    if (generated == 0)
    {
        qCDebug(unfolderLog, "GridResampler: generate: no cell of %d x %d gathered weight above %g",
                width, height, static_cast<double>(coverageThreshold));
        return false;
    }
    // The relief in cells of the grid, so that a sculpt scale means the same on a scan of any
    // size.
    const float cellSize = static_cast<float>(cellSizes / generated);
    Painter painter(brush);
    if (!painter.paint(grid, width * height, {}, sculptScale * cellSize, nullptr, true))
    {
        discardGrid();
        return false;
    }
    return true;
}

void GridResampler::discardGrid()
{
    Object* object = Scene::getInstance()->getActiveObject();
    SurfelCollection* collection = object != nullptr ? object->getSurfelCollection() : nullptr;
    for (SurfelInterface*& surfel : grid)
    {
        if (surfel != nullptr && collection != nullptr)
        {
            collection->removeSurfel(surfel, false);
        }
        surfel = nullptr;
    }
    generated = 0;
}
