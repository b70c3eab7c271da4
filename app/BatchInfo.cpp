/*
 * Describes each requested file as a JSON object built from the scene singleton right after the
 * session has read the file into it. JSON mode collects these objects and prints one document at
 * the end, while text mode prints each file as soon as it is described. The text is made from the
 * JSON object and not from the scene, so both show the same values, and a key changed in
 * describeScene() must change in toText() too. An unreadable file does not stop the run but makes
 * the exit status 1.
 */
#include "BatchInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "BaseSurfel.h"
#include "BatchCommandLine.h"
#include "BatchOutput.h"
#include "ElSurfel.h"
#include "Surfel1.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "services/ViewFraming.h"

namespace BatchInfo
{

namespace
{

// Each property is a bit mask tested against a descriptor by attributes(). The order here is the
// order of the output, and a property without an entry is left out of it.
const struct
{
    SurfelInterface::property property;
    const char* name;
} attributeNames[] = {{SurfelInterface::POSITION, "position"},
                      {SurfelInterface::NORMAL, "normal"},
                      {SurfelInterface::TANGENT_AXES, "tangent axes"},
                      {SurfelInterface::RADIUS, "radius"},
                      {SurfelInterface::DIFFUSE_COLOR, "diffuse colour"},
                      {SurfelInterface::SPECULAR_COLOR, "specular colour"},
                      {SurfelInterface::FLAGS, "flags"},
                      {SurfelInterface::AMBIENT_COEFFICIENT, "ambient coefficient"},
                      {SurfelInterface::DIFFUSE_COEFFICIENT, "diffuse coefficient"},
                      {SurfelInterface::SPECULAR_COEFFICIENT, "specular coefficient"},
                      {SurfelInterface::SHININESS, "shininess"},
                      {SurfelInterface::TEXTURE_COORDINATE, "texture coordinate"}};

// The shortest decimal that reads back as the same float, as a double, so that JSON and text
// show 0.1 rather than the double nearest to the float 0.1.
double shortest(float value)
{
    // Infinity and NaN have no decimal digits to shorten, so they are only widened.
    if (!std::isfinite(value))
    {
        return static_cast<double>(value);
    }
    // A float's shortest form, such as -1.1754944e-38, fits well within 32 characters, so the
    // error code is not looked at. std::to_chars writes no terminating zero, which is why the
    // length comes from end.ptr.
    std::array<char, 32> digits;
    const std::to_chars_result end =
        std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return QByteArray(digits.data(), static_cast<int>(end.ptr - digits.data())).toDouble();
}

QJsonArray vector(float x, float y, float z)
{
    return QJsonArray{shortest(x), shortest(y), shortest(z)};
}

// The corners mean something only once empty is false. Their initial zeros are not a point of the
// box: after a first point (5, 5, 5) both corners are (5, 5, 5), and the origin is not included.
struct Box
{
    float low[3] = {0, 0, 0};
    float high[3] = {0, 0, 0};
    bool empty = true;

    void add(const float* p)
    {
        for (int i = 0; i < 3; ++i)
        {
            low[i] = empty ? p[i] : std::min(low[i], p[i]);
            high[i] = empty ? p[i] : std::max(high[i], p[i]);
        }
        // Cleared only after the loop, so that all three axes take their value from the first
        // point.
        empty = false;
    }
    void add(const Box& other)
    {
        // An empty box must be skipped, or its zero corners would stretch this one to the origin.
        // For any other box the two corners are enough.
        if (!other.empty)
        {
            add(other.low);
            add(other.high);
        }
    }
    QJsonValue toJson() const
    {
        if (empty)
        {
            // A null value, which box() recognises by its not being an object and prints as "none
            // (no surfels)".
            return QJsonValue();
        }
        return QJsonObject{{"min", vector(low[0], low[1], low[2])},
                           {"max", vector(high[0], high[1], high[2])}};
    }
};

// In scene coordinates: the object's placement applied.
Box boundingBox(Object* object)
{
    const ViewFraming::Box sceneBox = ViewFraming::getSceneBox(object);
    Box box;
    // An empty scene box leaves the result empty, so the object adds nothing to the box of the
    // whole scene.
    if (!sceneBox.isEmpty)
    {
        const float low[3] = {sceneBox.low.x, sceneBox.low.y, sceneBox.low.z};
        const float high[3] = {sceneBox.high.x, sceneBox.high.y, sceneBox.high.z};
        box.add(low);
        box.add(high);
    }
    return box;
}

QJsonArray attributes(int descriptor)
{
    QJsonArray names;
    for (const auto& entry : attributeNames)
    {
        if ((descriptor & entry.property) != 0)
        {
            names.append(QLatin1String(entry.name));
        }
    }
    return names;
}

// The rotation as an angle in degrees about a unit axis.
QJsonObject rotation(const float* m)
{
    // Column-major: element (row i, column j) is m[4 j + i].
    const auto r = [m](int i, int j) { return static_cast<double>(m[4 * j + i]); };
    const double pi = 3.14159265358979323846;
    // The diagonal of a rotation matrix sums to 1 + 2 cos(angle). A quarter turn about z has the
    // diagonal 0, 0, 1, so the cosine is (1 - 1) / 2 = 0 and the angle 90 degrees. Rounding can
    // push the quotient slightly past 1 or -1, where acos gives NaN, hence the clamp.
    const double cosine = std::clamp((r(0, 0) + r(1, 1) + r(2, 2) - 1.0) / 2.0, -1.0, 1.0);
    double angle = std::acos(cosine);
    // Kept when there is no rotation, so the length divided by below is then 1 and not 0.
    double axis[3] = {0, 0, 1};
    if (angle < 1e-6)
    {
        // Exactly zero, because toText() compares the angle with 0.0 to print "no rotation".
        angle = 0.0;
    }
    else if (pi - angle < 1e-3)
    {
        // Near a half turn the skew part vanishes; the diagonal gives the axis.
        double a[3];
        for (int i = 0; i < 3; ++i)
        {
            // For a half turn about the unit axis a, r(i, i) is 2 a[i] a[i] - 1, which is solved
            // for a[i] here. This gives sizes without signs; max() keeps a rounding error below
            // zero out of the root.
            a[i] = std::sqrt(std::max(0.0, (r(i, i) + 1.0) / 2.0));
        }
        // The largest component stays positive and the others take their sign from their product
        // with it, which is the furthest from zero. About (0.6, -0.8, 0) the sizes are 0.6, 0.8,
        // 0; r(1, 0) is -0.96, so the axis becomes (-0.6, 0.8, 0). That is the opposite direction,
        // but the same half turn.
        const int largest = a[0] >= a[1] && a[0] >= a[2] ? 0 : (a[1] >= a[2] ? 1 : 2);
        for (int i = 0; i < 3; ++i)
        {
            if (i != largest)
            {
                a[i] = std::copysign(a[i], r(largest, i) + r(i, largest));
            }
            axis[i] = a[i];
        }
    }
    else
    {
        // The differences across the diagonal are 2 sin(angle) times the axis, and the sine is
        // positive between the two cases above, so the direction is right. A quarter turn about z
        // gives (0, 0, 2), which the division by the length makes (0, 0, 1).
        axis[0] = r(2, 1) - r(1, 2);
        axis[1] = r(0, 2) - r(2, 0);
        axis[2] = r(1, 0) - r(0, 1);
    }
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    QJsonArray unit;
    // Adding 0.0 turns a negative zero into a plain one, so that no "-0" is shown.
    for (double component : axis)
    {
        // Six digits: the axis and angle are derived, not stored.
        unit.append(QString::number(component / length, 'g', 6).toDouble() + 0.0);
    }
    return QJsonObject{{"angle", QString::number(angle * 180.0 / pi, 'g', 6).toDouble()},
                       {"axis", unit}};
}

QJsonObject camera(const MyGeomkit::cameraPosition& position)
{
    // Column-major as well: elements 12 to 14 are the top of the last column, the translation, and
    // 0, 5 and 10 lie on the diagonal, the scale.
    const float* m = position.scaleTranslationMatrix;
    return QJsonObject{{"translation", vector(m[12], m[13], m[14])},
                       {"scale", vector(m[0], m[5], m[10])},
                       {"rotation", rotation(position.rotationMatrix)}};
}

QString number(const QJsonValue& value)
{
    // Whole numbers are printed as integers, since the 'g' format would show 1000000 surfels as
    // 1e+06. Below 1e15 a double holds each integer exactly and the cast cannot overflow. Infinity
    // and NaN fail the test and take the other branch.
    return value.isDouble() && value.toDouble() == std::floor(value.toDouble()) &&
                   std::fabs(value.toDouble()) < 1e15
               ? QString::number(static_cast<qint64>(value.toDouble()))
               : QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

QString point(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    QStringList parts;
    for (const QJsonValue& component : array)
    {
        parts << number(component);
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString box(const QJsonValue& value)
{
    if (!value.isObject())
    {
        return QStringLiteral("none (no surfels)");
    }
    return point(value[QLatin1String("min")]) + QStringLiteral(" to ") +
           point(value[QLatin1String("max")]);
}

QString joined(const QJsonValue& value)
{
    QStringList parts;
    for (const QJsonValue& item : value.toArray())
    {
        parts << item.toString();
    }
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

QString plural(qint64 count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

} // namespace

// Compares whole descriptors, not single bits, so a set of properties that equals none of the
// three classes' is shown as unknown with its number.
QString getSurfelClassName(int descriptor)
{
    if (descriptor == BaseSurfel::PROPERTY_DESCRIPTOR)
    {
        return QStringLiteral("BaseSurfel");
    }
    if (descriptor == ElSurfel::PROPERTY_DESCRIPTOR)
    {
        return QStringLiteral("ElSurfel");
    }
    if (descriptor == Surfel1::PROPERTY_DESCRIPTOR)
    {
        return QStringLiteral("Surfel1");
    }
    return descriptor == 0 ? QStringLiteral("none")
                           : QStringLiteral("unknown (descriptor %1)").arg(descriptor);
}

QJsonObject describeScene(const QString& fileName, const BatchSession::ReadFile& file)
{
    Scene* scene = Scene::getInstance();
    // The counts are widened to qint64 because an int could not hold every unsigned value.
    QJsonObject description{
        {"file", fileName},
        {"format", file.format},
        {"surfelClass", getSurfelClassName(scene->getSurfelPropertyDescriptor())},
        {"surfels", static_cast<qint64>(scene->getNofSurfels())}};
    // The key is left out when the file stores no camera, and toText() goes by its absence.
    if (file.storesCamera)
    {
        description.insert(QStringLiteral("camera"), camera(scene->getCameraPosition()));
    }
    QJsonArray objects;
    Box all;
    const Object* active = scene->getActiveObject();
    // The calls take no position, so the walk's state is kept outside this loop; do not start a
    // second walk over the objects in its body.
    for (Object* object = scene->getFirstObject(); object != nullptr;
         object = scene->getNextObject())
    {
        const int descriptor = object->getSurfelCollection()->getPropertyDescriptor();
        const Box box = boundingBox(object);
        all.add(box);
        objects.append(QJsonObject{
            {"name", object->getName()},
            {"active", object == active},
            {"surfels", static_cast<qint64>(object->getSurfelCollection()->getNofSurfels())},
            {"surfelClass", getSurfelClassName(descriptor)},
            {"attributes", attributes(descriptor)},
            {"boundingBox", box.toJson()}});
    }
    description.insert(QStringLiteral("boundingBox"), all.toJson());
    description.insert(QStringLiteral("objects"), objects);
    return description;
}

// Expects an object made by describeScene(). An error entry has none of the keys but the file
// name, and run() does not pass one here.
QString toText(const QJsonObject& d)
{
    QString text = d[QLatin1String("file")].toString() + QLatin1Char('\n');
    text += QStringLiteral("  Format: ") + d[QLatin1String("format")].toString() + '\n';
    if (d.contains(QLatin1String("camera")))
    {
        const QJsonObject c = d[QLatin1String("camera")].toObject();
        const QJsonObject r = c[QLatin1String("rotation")].toObject();
        const double angle = r[QLatin1String("angle")].toDouble();
        text += QStringLiteral("  Camera: translation ") + point(c[QLatin1String("translation")]) +
                QStringLiteral(", scale ") + point(c[QLatin1String("scale")]) +
                (angle == 0.0 ? QStringLiteral(", no rotation")
                              : QStringLiteral(", rotation %1 degrees about %2")
                                    .arg(number(r[QLatin1String("angle")]),
                                         point(r[QLatin1String("axis")]))) +
                '\n';
    }
    else
    {
        text += QStringLiteral("  Camera: none stored (the editor frames the objects)\n");
    }
    const QJsonArray objects = d[QLatin1String("objects")].toArray();
    text +=
        QStringLiteral("  Surfels: %1 in %2 of class %3\n")
            .arg(number(d[QLatin1String("surfels")]), plural(objects.size(), "object", "objects"),
                 d[QLatin1String("surfelClass")].toString());
    text += QStringLiteral("  Bounding box: ") + box(d[QLatin1String("boundingBox")]) + '\n';
    for (const QJsonValue& value : objects)
    {
        const QJsonObject o = value.toObject();
        text +=
            QStringLiteral("  Object \"%1\"%2\n")
                .arg(o[QLatin1String("name")].toString(),
                     o[QLatin1String("active")].toBool() ? QStringLiteral(" (active)") : QString());
        text += QStringLiteral("    Surfels: %1 of class %2\n")
                    .arg(number(o[QLatin1String("surfels")]),
                         o[QLatin1String("surfelClass")].toString());
        text += QStringLiteral("    Attributes: ") + joined(o[QLatin1String("attributes")]) + '\n';
        text += QStringLiteral("    Bounding box: ") + box(o[QLatin1String("boundingBox")]) + '\n';
    }
    return text;
}

int run(BatchSession& session, const BatchRequest& request)
{
    // Once set to 1 it stays so, whatever the later files do.
    int status = 0;
    QJsonArray files;
    bool first = true;
    for (const QString& fileName : request.files)
    {
        BatchSession::ReadFile file;
        QJsonObject description;
        if (session.read(fileName, request.samples, &file))
        {
            description = describeScene(fileName, file);
        }
        else
        {
            // The reason is on standard error already; the document still names the file.
            status = 1;
            if (!request.json)
            {
                // Text mode shows nothing for this file on standard output, and first stays as it
                // is, so a failed first file does not cause a leading blank line.
                continue;
            }
            // The last error belongs to the read just made, so it is fetched before the next one.
            description = QJsonObject{{"file", fileName}, {"error", session.getLastError()}};
        }
        if (request.json)
        {
            files.append(description);
        }
        else
        {
            // A blank line between files.
            BatchOutput::printResult((first ? QString() : QStringLiteral("\n")) +
                                     toText(description));
            first = false;
        }
    }
    // Printed once after the loop, so that the output is a single JSON document; if no file could
    // be read, it holds only error entries.
    if (request.json)
    {
        BatchOutput::printResult(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"files", files}}).toJson(QJsonDocument::Indented)));
    }
    return status;
}

} // namespace BatchInfo
