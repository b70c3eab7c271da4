#pragma once

#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "Parameterization.h"
#include "RenderedScene.h"
#include "StatusBar.h"
#include "markers/MarkerManager.h"
#include "resources/Brush.h"
#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

// A square plate facing the camera, a surfel every plateStep units from −plateHalf to plateHalf
// in x and y, all of them in selection 1; the selection tool, a brush chooser whose selected
// brush is a bitmap of distinct colours, and the marker manager on the render widget.
class UnfolderScene : public RenderedScene
{
protected:
    static constexpr float plateHalf = 32.0f;
    static constexpr float plateStep = 2.0f;
    static constexpr int brushSize = 13;

    void SetUp() override
    {
        RenderedScene::SetUp();
        selection = std::make_unique<SelectionTool>();
        CoreTools::getInstance()->setSelectionTool(selection.get());
        ASSERT_TRUE(brushes.isValid());
        chooser = std::make_unique<BrushChooserTool>(brushes.path());
        chooser->addMenuToPushButton(&chooserButton);
        CoreResourceTools::getInstance()->setBrushChooserTool(chooser.get());
        MarkerManager::getInstance()->handleMainRendererChanged();
        parameterization = std::make_unique<Parameterization>();
        // Every step of the solver is told, so a test sees the messages of a short solve.
        parameterization->setProgressInterval(0);
    }
    void TearDown() override
    {
        parameterization.reset();
        MarkerManager::destroyInstance();
        CoreResourceTools::destroyInstance();
        chooser.reset();
        selection.reset();
        CoreTools::destroyInstance();
        StatusBar::destroyInstance();
        RenderedScene::TearDown();
    }

    // The plate as the active object, every surfel in selection 1.
    Object* addSelectedPlate(float half = plateHalf, float step = plateStep)
    {
        plate = addPlate("plate", 0.0f, 0.0f, plateZ, half, step, qRgb(90, 90, 90));
        SurfelCollection* surfels = plate->getSurfelCollection();
        for (SurfelInterface* s = surfels->getFirstSurfel(); s; s = surfels->getNextSurfel())
        {
            s->setFlags(SurfelInterface::SELECTION_1 | SurfelInterface::SELECTED);
        }
        selection->updateSelectionCounters();
        render();
        return plate;
    }

    // A brush of the size with a diffuse-colour bitmap in which every pixel differs.
    Brush* addColourBrush(int width = brushSize, int height = brushSize)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                image.setPixel(x, y, pixelColour(x, y));
            }
        }
        Brush* brush = new Brush(QStringLiteral("Colours%1").arg(chooser->getNofBrushes()),
                                 QSize(width, height));
        brush->setChannel(SurfelInterface::DIFFUSE_COLOR, 1.0f, &image);
        chooser->addAndSelectBrush(brush);
        return brush;
    }
    static QRgb pixelColour(int x, int y) { return qRgb(16 * x + 8, 16 * y + 8, 100); }

    // The plate's surfel nearest to (x, y).
    SurfelInterface* surfelAt(float x, float y) const
    {
        SurfelCollection* surfels = plate->getSurfelCollection();
        SurfelInterface* best = nullptr;
        float nearest = 0.0f;
        for (SurfelInterface* s = surfels->getFirstSurfel(); s; s = surfels->getNextSurfel())
        {
            const float d = std::hypot(s->getPosition().x - x, s->getPosition().y - y);
            if (best == nullptr || d < nearest)
            {
                best = s;
                nearest = d;
            }
        }
        return best;
    }

    // A marker pair pinning the surfel nearest to (x, y) to the bitmap point (u, v).
    void pin(float x, float y, float u, float v) { pin(surfelAt(x, y), u, v); }
    void pin(SurfelInterface* surfel, float u, float v)
    {
        MarkerManager* markers = MarkerManager::getInstance();
        const unsigned int id =
            static_cast<unsigned int>(markers->getFittingConstraints3D()->size()) + 1;
        markers->addFittingConstraint3D(new Marker3D(surfel, false, id, MarkerInterface::CIRCLE));
        markers->addFittingConstraint2D(new Marker2D({u, v}, false, id, MarkerInterface::CIRCLE));
    }
    // Three corners of the plate pinned to three corners of the bitmap: the plate maps onto the
    // unit square by u = (x + half) / 2·half, v = (y + half) / 2·half.
    void pinThreeCorners()
    {
        pin(-plateHalf, -plateHalf, 0.0f, 0.0f);
        pin(plateHalf, -plateHalf, 1.0f, 0.0f);
        pin(-plateHalf, plateHalf, 0.0f, 1.0f);
    }
    static float affineU(const Vector3D& p) { return (p.x + plateHalf) / (2.0f * plateHalf); }
    static float affineV(const Vector3D& p) { return (p.y + plateHalf) / (2.0f * plateHalf); }

    std::unique_ptr<SelectionTool> selection;
    QTemporaryDir brushes;
    QPushButton chooserButton;
    std::unique_ptr<BrushChooserTool> chooser;
    std::unique_ptr<Parameterization> parameterization;
    Object* plate = nullptr;
};
