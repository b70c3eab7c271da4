// A plain OpenGL point viewer on Mesa's software rasterizer, for comparison with the Splatter
// benchmark: the same shuffled million surfels from the same views (a sphere, and the scan that
// TESSALY_BENCH_CLOUD names), drawn as lit GL_POINTS sized
// by their radius, with a depth test, into an off-screen frame buffer of an EGL context without a
// window. Mesa's llvmpipe takes its number of threads from LP_NUM_THREADS.
#define EGL_EGLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSurfels.h"

namespace
{

// The number of directions the cloud is drawn from, one per frame in turn. The iteration count is
// a multiple of it, so each view weighs the same in the result.
const int views = 6;

// Lights each point once, in eye space, with 0.25 ambient, 0.75 diffuse and a highlight of up to
// 0.25. A channel of 0.5 that faces both light and viewer becomes 0.5 + 0.25 = 0.75. The normal is
// turned by the view matrix but not normalised again, so the view must not scale. The point size
// is the surfel's diameter in pixels at its depth, and at least 1.
const char* vertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in float radius;
layout(location = 3) in vec4 colour;
uniform mat4 view;
uniform mat4 projection;
uniform float pixelsPerUnit;
uniform vec3 light;
out vec3 lit;
void main()
{
    vec4 eye = view * vec4(position, 1.0);
    vec3 n = mat3(view) * normal;
    vec3 v = normalize(-eye.xyz);
    // Back faces are moved out of the view, as the splatter skips them.
    gl_Position = dot(n, v) > 0.0 ? projection * eye : vec4(2.0, 2.0, 2.0, 1.0);
    gl_PointSize = max(1.0, 2.0 * radius * pixelsPerUnit / -eye.z);
    float d = max(dot(n, light), 0.0);
    float s = pow(max(dot(2.0 * d * n - light, v), 0.0), 9.0);
    lit = colour.rgb * (0.25 + 0.75 * d) + vec3(0.25 * s);
}
)";

// The colour is the same all over a point, and no fragment is discarded, so a surfel shows as a
// plain square and not as a disc.
const char* fragmentShader = R"(#version 330 core
in vec3 lit;
out vec4 colour;
void main()
{
    colour = vec4(lit, 1.0);
}
)";

// Returns the shader without asking for its compile status; a shader that failed to compile makes
// the link fail, and Viewer checks that.
GLuint compile(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The EGL display, context and off-screen frame buffer of one run.
struct Viewer
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint program = 0;
    GLuint vertices = 0;
    GLuint array = 0;
    GLuint frameBuffer = 0;
    GLuint renderBuffers[2] = {0, 0};
    // Empty when the set-up succeeded. Otherwise it tells which step failed, and the viewer must
    // not be used for drawing.
    std::string error;
    std::string renderer;

    // Stops at the first step that fails and sets the error. It returns normally even then, so the
    // destructor still runs and releases what was made. On success the context, program, vertex
    // array and frame buffer stay bound, and drawPoints() draws with these bindings.
    Viewer(const std::vector<BenchSurfel>& surfels, int size)
    {
        display =
            eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        // The API has to be bound before the context is created, because EGL's default is OpenGL
        // ES.
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) ||
            !eglBindAPI(EGL_OPENGL_API))
        {
            error = "no EGL display without a window (Mesa's surfaceless platform)";
            return;
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                            3,
                                            EGL_CONTEXT_MINOR_VERSION,
                                            3,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                            EGL_NONE};
        // No configuration is needed, as nothing is drawn to an EGL surface; the render buffers
        // below set the colour and depth formats.
        context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT ||
            !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        {
            error = "no OpenGL 3.3 context";
            return;
        }
        renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));

        // With no surface there is no default frame buffer to draw to. Eight bits per channel also
        // let the clear colour be read back exactly, which the coverage count in drawPoints()
        // needs.
        glGenRenderbuffers(2, renderBuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, renderBuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
        glBindRenderbuffer(GL_RENDERBUFFER, renderBuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  renderBuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  renderBuffers[1]);
        // Set explicitly, since a context without a surface has no window size to take the
        // viewport from.
        glViewport(0, 0, size, size);

        program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, vertexShader));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentShader));
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            error = "the point shaders do not link";
            return;
        }
        glUseProgram(program);

        glGenVertexArrays(1, &array);
        glBindVertexArray(array);
        glGenBuffers(1, &vertices);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(surfels.size() * sizeof(BenchSurfel)),
                     surfels.data(), GL_STATIC_DRAW);
        // The surfels are uploaded as they lie in memory, so the attributes step by the whole
        // struct. The attribute numbers 0 to 3 must match the layout locations in the vertex
        // shader.
        const GLsizei stride = sizeof(BenchSurfel);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(BenchSurfel, position)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(BenchSurfel, normal)));
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(BenchSurfel, radius)));
        // 0xAARRGGBB in memory is blue, green, red, alpha.
        glVertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(BenchSurfel, colour)));
        for (GLuint i = 0; i < 4; ++i)
        {
            glEnableVertexAttribArray(i);
        }
        // Without this the size that the vertex shader writes is ignored.
        glEnable(GL_PROGRAM_POINT_SIZE);
        glEnable(GL_DEPTH_TEST);
        // drawPoints() compares pixels with 133, 152 and 181 to find the background, so the two
        // places must change together.
        glClearColor(133 / 255.0f, 152 / 255.0f, 181 / 255.0f, 1.0f);

        // 30 degrees, square, near 1 and far 100000 as the splatter is given.
        const float f = 1.0f / std::tan(15.0f * 3.14159265f / 180.0f);
        const float nearPlane = 1.0f;
        const float farPlane = 100000.0f;
        // Stored column by column. The -1 puts the distance in front of the eye into w. With z =
        // -1 the depth is (1.00002 - 2.00002) / 1 = -1, the near end of the range, and z = -100000
        // gives 1, the far end.
        const float projection[16] = {f,
                                      0,
                                      0,
                                      0,
                                      0,
                                      f,
                                      0,
                                      0,
                                      0,
                                      0,
                                      (farPlane + nearPlane) / (nearPlane - farPlane),
                                      -1,
                                      0,
                                      0,
                                      2 * farPlane * nearPlane / (nearPlane - farPlane),
                                      0};
        glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, projection);
        // Pixels covered by a unit length at distance 1. For 1024 pixels that is 0.5 * 1024 *
        // 3.732 = 1911, so a radius of 0.1 at distance 10 gives a point about 38 pixels wide.
        glUniform1f(glGetUniformLocation(program, "pixelsPerUnit"), 0.5f * size * f);
        // Given in eye space and pointing at the viewer, so the light moves with the camera.
        glUniform3f(glGetUniformLocation(program, "light"), 0.0f, 0.0f, 1.0f);
        // OpenGL keeps an error until it is asked for, so this one check covers the calls above.
        if (glGetError() != GL_NO_ERROR)
        {
            error = "OpenGL set-up failed";
        }
    }

    // Deleting the name 0 does nothing, so this also works when the set-up stopped halfway. The
    // OpenGL objects go first, while their context is still current; the context is then released
    // before it is destroyed, and the display comes last.
    ~Viewer()
    {
        if (context != EGL_NO_CONTEXT)
        {
            glDeleteBuffers(1, &vertices);
            glDeleteVertexArrays(1, &array);
            glDeleteFramebuffers(1, &frameBuffer);
            glDeleteRenderbuffers(2, renderBuffers);
            glDeleteProgram(program);
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
        if (display != EGL_NO_DISPLAY)
        {
            eglTerminate(display);
        }
    }
    // A copy would destroy the same context and buffers a second time.
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;
};

const BenchCloud* sphere()
{
    static const BenchCloud cloud = benchSphereCloud(1000000);
    return &cloud;
}

// The variable is looked up and the file read on the first call, and the outcome is kept. The null
// test comes first so that the reader isn't handed a null path. Returns null when the variable is
// unset or the cloud can't be read, and the benchmark is then skipped.
const BenchCloud* scanCloud()
{
    static BenchCloud cloud;
    static const bool read = std::getenv("TESSALY_BENCH_CLOUD") != nullptr &&
                             benchReadCloud(std::getenv("TESSALY_BENCH_CLOUD"), &cloud);
    return read ? &cloud : nullptr;
}

// One frame: clear, draw every point, wait for the rasterizer; arg: pixels.
void drawPoints(benchmark::State& state, const BenchCloud* points)
{
    if (points == nullptr)
    {
        state.SkipWithError("TESSALY_BENCH_CLOUD names no readable cloud");
        return;
    }
    const BenchCloud& cloud = *points;
    const int size = static_cast<int>(state.range(0));
    // The context, the shaders and the upload of the surfels are finished before the loop, so none
    // of them counts in a frame's time.
    Viewer viewer(cloud.surfels, size);
    if (!viewer.error.empty())
    {
        state.SkipWithError(viewer.error.c_str());
        return;
    }
    float sceneViews[views][16];
    for (int v = 0; v < views; ++v)
    {
        benchViewMatrix(cloud.bounds, v, views, sceneViews[v]);
    }
    const GLint viewLocation = glGetUniformLocation(viewer.program, "view");
    const GLsizei count = static_cast<GLsizei>(cloud.surfels.size());
    std::vector<double> frames;
    int view = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        glUniformMatrix4fv(viewLocation, 1, GL_FALSE, sceneViews[view]);
        // Goes round the views. After 24 frames the last one drawn is view 5, and that is the
        // picture the coverage is taken from.
        view = (view + 1) % views;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_POINTS, 0, count);
        // The draw call may return before the points are rasterized; without this wait the clock
        // would stop too early.
        glFinish();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // Required by UseManualTime(). The times are also collected here, for the median below.
        state.SetIterationTime(elapsed.count());
        frames.push_back(elapsed.count());
    }
    // Puts just the middle element in its place, without a full sort: of 24 frames, the 13th
    // fastest. It needs at least one frame, which the fixed iteration count provides.
    std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
    const double median = frames[frames.size() / 2];
    // How much of the last picture the points cover, to compare with the splatter's.
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    double covered = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        // A pixel counts as covered when any channel differs from the clear colour.
        covered += pixels[i] != 133 || pixels[i + 1] != 152 || pixels[i + 2] != 181;
    }
    state.counters["covered_%"] = 100.0 * covered / (static_cast<double>(size) * size);
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.counters["median_ms"] = median * 1e3;
    // Counts the points submitted, including the back faces that the shader moves out of view. A
    // million points at a median of 0.05 s give 20.
    state.counters["Msplats/s"] = count / median / 1e6;
    // A value of 0 means that the variable isn't set, not that no thread ran.
    state.counters["lp_threads"] = threads != nullptr ? std::atof(threads) : 0.0;
    state.SetLabel(viewer.renderer);
}

// The fixed count draws each of the six views four times at both picture sizes.
void arguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("pixels")->Arg(512)->Arg(1024)->Iterations(4 * views)->UseManualTime()->Unit(
        benchmark::kMillisecond);
}

} // namespace

// The names are those the Splatter benchmark asks for when it runs this program.
static void DrawSphere(benchmark::State& state)
{
    drawPoints(state, sphere());
}
BENCHMARK(DrawSphere)->Apply(arguments);

static void DrawScanCloud(benchmark::State& state)
{
    drawPoints(state, scanCloud());
}
BENCHMARK(DrawScanCloud)->Apply(arguments);
