/*
 * Mirrors the scene's surfel property bits in a set of check boxes and converts the scene when
 * Apply is clicked. boxes() pairs each check box with its bit, and refresh, mayDrop and
 * clickedApply all walk that table. The scene's signals lead to refreshIfChanged, which compares
 * with the descriptor remembered by the last refresh. Apply reads the ticks, has a surfel class
 * chosen, asks if values would go, converts, and refreshes.
 */
#include "SurfelPropertiesDialogImpl.h"

#include "Question.h"
#include "StatusBar.h"
#include "model/EditTransaction.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "ui_SurfelPropertiesDialogBase.h"

SurfelPropertiesDialogImpl::SurfelPropertiesDialogImpl(QWidget* parent)
    : SurfelPropertiesDialogBase(parent)
{
    using Impl = SurfelPropertiesDialogImpl;
    Scene* scene = Scene::getInstance();
    connect(scene, &Scene::objectModified, this, &Impl::handleObjectModified);
    connect(scene, &Scene::objectAdded, this, &Impl::handleObjectAdded);
    // A scene without objects has no class to show.
    connect(scene, &Scene::objectRemoved, this, &Impl::refreshIfChanged);
    refresh();
}

std::vector<SurfelPropertiesDialogImpl::Box> SurfelPropertiesDialogImpl::boxes() const
{
    typedef SurfelInterface S;
    return {
        {form->positionCheckBox, S::POSITION},
        {form->normalCheckBox, S::NORMAL},
        {form->radiusCheckBox, S::RADIUS},
        {form->diffuseColorCheckBox, S::DIFFUSE_COLOR},
        {form->specularColorCheckBox, S::SPECULAR_COLOR},
        {form->flagsCheckBox, S::FLAGS},
        {form->ambientCoefficientCheckBox, S::AMBIENT_COEFFICIENT},
        {form->diffuseCoefficientCheckBox, S::DIFFUSE_COEFFICIENT},
        {form->specularCoefficientCheckBox, S::SPECULAR_COEFFICIENT},
        {form->shininessCheckBox, S::SHININESS},
        {form->textureCoordinateCheckBox, S::TEXTURE_COORDINATE},
        {form->tangentAxesCheckBox, S::TANGENT_AXES},
    };
}

void SurfelPropertiesDialogImpl::refresh()
{
    descriptor = Scene::getInstance()->getSurfelPropertyDescriptor();
    for (const Box& box : boxes())
    {
        box.box->setChecked((descriptor & box.property) != 0);
    }
}

// Ticks are rewritten only when the scene's descriptor changed, so an edit that leaves the surfel
// class alone does not wipe ticks the user has set but not applied.
void SurfelPropertiesDialogImpl::refreshIfChanged()
{
    if (Scene::getInstance()->getSurfelPropertyDescriptor() != descriptor)
    {
        refresh();
    }
}

void SurfelPropertiesDialogImpl::handleObjectModified()
{
    refreshIfChanged();
}

void SurfelPropertiesDialogImpl::handleObjectAdded()
{
    refreshIfChanged();
}

bool SurfelPropertiesDialogImpl::mayDrop(SurfelInterface::PropertyDescriptor dropped)
{
    QStringList names;
    for (const Box& box : boxes())
    {
        if ((dropped & box.property) != 0)
        {
            names << box.box->text();
        }
    }
    // One name is used as it is; three, such as X, Y, Z, read "X, Y and Z".
    const QString list = names.size() == 1
                             ? names.first()
                             : names.mid(0, names.size() - 1).join(QStringLiteral(", ")) +
                                   QStringLiteral(" and ") + names.last();
    return askQuestion(this, QStringLiteral("Surfel Properties"),
                       QStringLiteral("The surfels lose their values of %1.\n"
                                      "Undo brings them back. Convert the surfels?")
                           .arg(list),
                       QStringLiteral("Convert"), QStringLiteral("Cancel"), false);
}

void SurfelPropertiesDialogImpl::clickedApply()
{
    // The ticks are read out before anything is converted, because a signal from the scene during
    // the conversion may rewrite them.
    SurfelInterface::PropertyDescriptor requested = 0;
    for (const Box& box : boxes())
    {
        if (box.box->isChecked())
        {
            requested |= box.property;
        }
    }
    Scene* scene = Scene::getInstance();
    const SurfelInterface::PropertyDescriptor chosen =
        SurfelCollection::chooseDescriptor(requested);
    // Nothing is converted here; the refresh at the end puts the ticks back to the scene's class.
    if (chosen == 0)
    {
        StatusBar::getInstance()->showMessage(
            QStringLiteral("No surfel class has all the ticked properties; nothing was changed."),
            2000);
    }
    else if (scene->getNofObjects() > 0)
    {
        // What counts is the chosen class, not the ticks: with scene bits 0111, ticks 0001 and a
        // chosen class of 0011, only 0100 is lost. An unticked property that survives raises no
        // question.
        const SurfelInterface::PropertyDescriptor dropped =
            scene->getSurfelPropertyDescriptor() & ~chosen;
        if (dropped == 0 || mayDrop(dropped))
        {
            EditTransaction transaction(QStringLiteral("Surfel Properties"));
            transaction.convertSurfels(requested);
        }
    }
    // The class actually chosen, or the one the scene kept.
    refresh();
}

void SurfelPropertiesDialogImpl::clickedHelp()
{
}
