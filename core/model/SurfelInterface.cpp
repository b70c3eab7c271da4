/*
 * Translates surfel property bits into the texts shown to the user and back, and answers fixed
 * questions about properties and selection flags. Two constant tables drive the property
 * functions: one pairs properties with texts, the other lists the paintable ones. The list of
 * texts, the combined mask and the count all come from that second table, so they agree with each
 * other. The functions are static and keep no state.
 */
#include "SurfelInterface.h"

namespace
{

struct PropertyText
{
    int property;
    const char* text;
    bool readable; // getSystemProperty maps the text back
};

// Every entry of editableProperties needs a readable text here, or a text picked from that list
// could not be turned back into its property.
const PropertyText propertyTexts[] = {
    {SurfelInterface::NO_PROPERTY, "No property", true},
    {SurfelInterface::POSITION, "Position", true},
    {SurfelInterface::NORMAL, "Normal", true},
    {SurfelInterface::RADIUS, "Radius", true},
    {SurfelInterface::DIFFUSE_COLOR, "Diff.Color", true},
    {SurfelInterface::SPECULAR_COLOR, "Spec.Color", true},
    {SurfelInterface::FLAGS, "Surfel flags", true},
    {SurfelInterface::AMBIENT_COEFFICIENT, "Ambient", true},
    {SurfelInterface::DIFFUSE_COEFFICIENT, "Diffuse", true},
    {SurfelInterface::SPECULAR_COEFFICIENT, "Specular", true},
    {SurfelInterface::SHININESS, "Shininess", true},
    {SurfelInterface::TEXTURE_COORDINATE, "Texture coordinate", true},
    {SurfelInterface::TANGENT_AXES, "Tangent Axes", false},
    {SurfelInterface::ALL_PROPERTIES, "All properties", false},
};

// The paintable properties in the order every user-interface list shows them.
const SurfelInterface::property editableProperties[] = {
    SurfelInterface::DIFFUSE_COLOR,       SurfelInterface::POSITION,
    SurfelInterface::SPECULAR_COLOR,      SurfelInterface::AMBIENT_COEFFICIENT,
    SurfelInterface::DIFFUSE_COEFFICIENT, SurfelInterface::SPECULAR_COEFFICIENT,
    SurfelInterface::SHININESS,
};

} // namespace

// Compares the whole value, not single bits: POSITION | NORMAL (3) finds no entry and gets the
// fallback text, while ALL_PROPERTIES (-1) has an entry of its own.
QString SurfelInterface::getUserReadableProperty(int property)
{
    for (const PropertyText& entry : propertyTexts)
    {
        if (entry.property == property)
        {
            return QString::fromLatin1(entry.text);
        }
    }
    return QStringLiteral("Not supported property");
}

SurfelInterface::property SurfelInterface::getSystemProperty(const QString& text)
{
    for (const PropertyText& entry : propertyTexts)
    {
        if (entry.readable && text == QLatin1String(entry.text))
        {
            return static_cast<property>(entry.property);
        }
    }
    // Unknown texts, and those of entries not marked readable, give the same result as "No
    // property", so a caller cannot tell them apart.
    return NO_PROPERTY;
}

QStringList SurfelInterface::getEditableProperties()
{
    QStringList texts;
    for (property p : editableProperties)
    {
        texts.append(getUserReadableProperty(p));
    }
    return texts;
}

SurfelInterface::PropertyDescriptor SurfelInterface::getEditablePropertyDescriptor()
{
    PropertyDescriptor descriptor = NO_PROPERTY;
    for (property p : editableProperties)
    {
        // The properties are distinct bits: 8 + 1 + 16 + 64 + 128 + 256 + 512 = 985.
        descriptor |= p;
    }
    return descriptor;
}

int SurfelInterface::getNumOfEditableProperties()
{
    return static_cast<int>(sizeof(editableProperties) / sizeof(editableProperties[0]));
}

int SurfelInterface::getSelectionFlags()
{
    // 1 | 2 | 4 = 7; SELECTED (8) and MARKED (16) stay out.
    return SELECTION_1 | SELECTION_2 | SELECTION_3;
}

int SurfelInterface::getNumOfSelections()
{
    // Written by hand, unlike the property count: a further selection bit needs a change here and
    // in getSelectionFlags.
    return 3;
}

int SurfelInterface::getNumOfPropertyBrushComponents(int property)
{
    switch (property)
    {
    case POSITION:
    case TEXTURE_COORDINATE:
        return 2;
    case NORMAL:
    case DIFFUSE_COLOR:
    case SPECULAR_COLOR:
        return 3;
    case RADIUS:
    case AMBIENT_COEFFICIENT:
    case DIFFUSE_COEFFICIENT:
    case SPECULAR_COEFFICIENT:
    case SHININESS:
        return 1;
    default:
        // FLAGS, TANGENT_AXES and combinations of bits end up here.
        return 0;
    }
}
