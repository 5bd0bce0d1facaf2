// The browser's drawing backend checked on the pixels it draws: each case draws full-canvas
// quads in one frame through WebGlGraphics (grey and white pictures, flat colour, three blends)
// and reads the middle pixel back. The batch joins draws that share a picture and a blend, so
// the cases change one of them between draws: a batch drawn across the change would give the
// earlier draws the later blend or picture. A scene drawn at a lower density than the canvas
// keeps text drawn after it sharp. Prints one JSON line per case, then sets
// window.kobiGraphicsDone. Run by tests/web/page/graphics.test.js.
#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "webgl_graphics.h"

namespace {

constexpr int kSize = 16;
using engine::BlendFactor;
const engine::BlendFunc kAlpha{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
const engine::BlendFunc kAdditive{BlendFactor::SrcAlpha, BlendFactor::One};
const engine::BlendFunc kReplace{BlendFactor::One, BlendFactor::Zero};

struct Draw {
  const char* picture;  // "" for flat colour
  engine::Color4B color;
  engine::BlendFunc blend;
};
struct Rgb {
  int r, g, b;
};
struct Case {
  const char* what;
  std::vector<Draw> draws;
  Rgb expected;  // worked out by hand from the blend formulas, over the black clear
};

const engine::Color4B kOpaque{255, 255, 255, 255};

// grey.png is (100, 100, 100) without an alpha channel (an opaque picture), white.png
// (255, 255, 255) with one.
const std::vector<Case> kCases = {
    // 100 -> red half over it: R 0.5*255 + 0.5*100 = 178, G = B = 50; then green half added: G 50 + 128.
    {"a blend change between flat colours", {{"grey.png", kOpaque, kAlpha}, {"", {255, 0, 0, 128}, kAlpha},
                                             {"", {0, 255, 0, 128}, kAdditive}}, {178, 178, 50}},
    // The same with the additive draw first: R 100 + 128 = 228, G = B = 228; then red half: R 0.5*255 + 0.5*228.
    {"additive then alpha on one picture", {{"grey.png", kOpaque, kAlpha}, {"white.png", {255, 255, 255, 128}, kAdditive},
                                            {"white.png", {255, 0, 0, 128}, kAlpha}}, {242, 114, 114}},
    // Replacing ignores what is under it and its own alpha: the vertex colour as it stands.
    {"replace after alpha", {{"", {255, 0, 0, 255}, kAlpha}, {"white.png", {0, 200, 0, 10}, kReplace}}, {0, 200, 0}},
    // A picture change within one blend: blue half over grey: B 0.5*255 + 0.5*100, R = G = 50.
    {"a picture change within one blend", {{"grey.png", kOpaque, kAlpha}, {"white.png", {0, 0, 255, 128}, kAlpha}},
     {50, 50, 178}},
    // An opaque picture at half alpha still blends: R 0.5*100 + 0.5*255, G = B = 50.
    {"an opaque picture at half alpha", {{"", {255, 0, 0, 255}, kAlpha}, {"grey.png", {255, 255, 255, 128}, kAlpha}},
     {178, 50, 50}},
    // Opaque over anything: the picture itself, blended or not.
    {"an opaque picture at full alpha", {{"", {255, 0, 0, 255}, kAlpha}, {"grey.png", kOpaque, kAlpha}}, {100, 100, 100}},
    // What is left in the batch at the end of the frame is drawn.
    {"the end of the frame", {{"grey.png", kOpaque, kAlpha}}, {100, 100, 100}},
};

bool writePicture(const char* name, int value, int channels) {
  std::vector<unsigned char> pixels(4 * channels, 255);
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) pixels[channels * i + c] = static_cast<unsigned char>(value);
  return stbi_write_png(name, 2, 2, channels, pixels.data(), 2 * channels) != 0;
}

void quad(engine::Vertex* v, engine::Color4B c) {
  const float s = float(kSize);
  const float corners[6][4] = {{0, 0, 0, 1}, {s, 0, 1, 1}, {s, s, 1, 0}, {0, 0, 0, 1}, {s, s, 1, 0}, {0, s, 0, 0}};
  for (int i = 0; i < 6; ++i) v[i] = engine::Vertex{{corners[i][0], corners[i][1]}, {corners[i][2], corners[i][3]}, c};
}

// Columns one canvas pixel wide, white and clear in turn, as a texture of `text` or not.
engine::Ptr<engine::Texture> stripes(bool text) {
  unsigned char texels[kSize * 4];
  for (int x = 0; x < kSize; ++x)
    for (int c = 0; c < 4; ++c) texels[4 * x + c] = x % 2 == 0 ? 255 : 0;
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  return engine::make<web::GlTexture>("", id, kSize, 1, false, text);
}

// Quads over columns [from, to) of the canvas, full height.
void quadOver(engine::Vertex* v, engine::Color4B c, float from, float to) {
  quad(v, c);
  for (int i = 0; i < 6; ++i) {
    const bool right = v[i].pos.x > 0;
    v[i].pos.x = right ? to : from;
    v[i].uv.x = (right ? to : from) / float(kSize);
  }
}

// The scene drawn at half the canvas's pixels each way, red first. Stripes drawn as the scene's
// picture are smeared into one shade (green about 0.5 * 127 at half alpha over red); as text
// they stay one canvas pixel wide (white and red in turn), also where a later picture beside
// them stays in the scene; a picture drawn over text covers it.
void sceneAtLowerDensity(web::WebGlGraphics& g) {
  struct Layer {
    bool text;
    float from, to;
    engine::Color4B color;  // flat colour when not stripes
    bool stripes;
  };
  struct LowCase {
    const char* what;
    std::vector<Layer> layers;
    const char* expected;  // per column: s sharp stripes, m smeared, b blue, . either (a seam)
  };
  const std::vector<LowCase> cases = {
      {"stripes as a picture over a scene at half density", {{false, 0, 16, kOpaque, true}}, "mmmmmmmmmmmm"},
      {"stripes as text over a scene at half density", {{true, 0, 16, kOpaque, true}}, "ssssssssssss"},
      {"text on the left, a picture beside it stays in the scene",
       {{true, 0, 8, kOpaque, true}, {false, 8, 16, kOpaque, true}}, "sssss..mmmmm"},
      {"a picture drawn over text covers it", {{true, 0, 16, kOpaque, true}, {false, 0, 16, {0, 0, 255, 255}, false}},
       "bbbbbbbbbbbb"},
  };
  emscripten_run_script("Module['kobiSceneFraction'] = 0.5");
  engine::Ptr<engine::Texture> picture = stripes(false), text = stripes(true);
  for (const LowCase& c : cases) {
    g.beginFrame(engine::Size(kSize, kSize));
    engine::Vertex v[6];
    quad(v, {255, 0, 0, 255});
    g.drawTriangles(nullptr, v, 6, kReplace);
    for (const Layer& l : c.layers) {
      quadOver(v, l.color, l.from, l.to);
      g.drawTriangles(l.stripes ? (l.text ? text : picture).get() : nullptr, v, 6, kAlpha);
    }
    g.endFrame();
    unsigned char row[kSize * 4];
    glReadPixels(0, kSize / 2, kSize, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
    bool ok = true;
    std::string got;
    for (int x = 2; x < kSize - 2; ++x) {  // the edges clamp
      const int r = row[4 * x], gr = row[4 * x + 1], bl = row[4 * x + 2];
      got += (got.empty() ? "" : " ") + std::to_string(r) + "/" + std::to_string(gr) + "/" + std::to_string(bl);
      const char want = c.expected[x - 2];
      if (want == 's' && (r < 253 || std::abs(gr - (x % 2 == 0 ? 255 : 0)) > 2)) ok = false;
      if (want == 'm' && std::abs(gr - 64) > 16) ok = false;
      if (want == 'b' && (r > 2 || gr > 2 || bl < 253)) ok = false;
    }
    std::printf("{\"case\":\"%s\",\"ok\":%s,\"got\":\"%s\",\"expected\":\"%s (s sharp, m smeared, b blue)\"}\n",
                c.what, ok ? "true" : "false", got.c_str(), c.expected);
  }
  emscripten_run_script("Module['kobiSceneFraction'] = 1");
}

}  // namespace

int main() {
  if (!writePicture("/grey.png", 100, 3) || !writePicture("/white.png", 255, 4)) {
    std::puts("{\"case\":\"set-up\",\"ok\":false,\"error\":\"cannot write the test pictures\"}");
    emscripten_run_script("window.kobiGraphicsDone = true");
    return 0;
  }
  auto g = web::WebGlGraphics::create("#canvas", kSize, kSize, "");
  if (!g) {
    std::puts("{\"case\":\"set-up\",\"ok\":false,\"error\":\"no WebGL context\"}");
    emscripten_run_script("window.kobiGraphicsDone = true");
    return 0;
  }
  engine::Ptr<engine::Texture> grey = g->loadTexture("/grey.png"), white = g->loadTexture("/white.png");
  for (const Case& c : kCases) {
    g->beginFrame(engine::Size(kSize, kSize));
    for (const Draw& d : c.draws) {
      engine::Vertex v[6];
      quad(v, d.color);
      const std::string picture = d.picture;
      const engine::Texture* t = picture.empty() ? nullptr : picture == "grey.png" ? grey.get() : white.get();
      g->drawTriangles(t, v, 6, d.blend);
    }
    g->endFrame();
    unsigned char px[4] = {0, 0, 0, 0};
    glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    const Rgb& e = c.expected;
    const bool ok = std::abs(px[0] - e.r) <= 2 && std::abs(px[1] - e.g) <= 2 && std::abs(px[2] - e.b) <= 2;
    std::printf("{\"case\":\"%s\",\"ok\":%s,\"got\":[%d,%d,%d],\"expected\":[%d,%d,%d]}\n", c.what, ok ? "true" : "false",
                px[0], px[1], px[2], e.r, e.g, e.b);
  }
  sceneAtLowerDensity(*g);
  std::fflush(stdout);
  emscripten_run_script("window.kobiGraphicsDone = true");
  return 0;
}
