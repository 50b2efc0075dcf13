#pragma once
// The drawing context on cairo, in points with y downwards (the view layer's coordinates).
// A context may record the primitives it draws, so tests can check what was drawn
// without comparing pictures.
//
// Promises: a context belongs to the thread that draws with it (no locks); the current
// context stack is per thread. Recording is off unless asked for and never changes what is
// drawn. The state calls (colours, line, transform, clip) last until restoreGState undoes
// the saveGState before them.
//
//   cg::BitmapContext ctx(cg::Size(100, 40), 2);  // 200 x 80 pixels
//   ctx.setRecording(true);
//   ctx.setFillColor(cg::Color::black());
//   ctx.fillRect(cg::Rect(0, 0, 100, 40));
//   ctx.recordsOf("fill");                        // one record, in device pixels
//   ctx.writePNG(path);
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "Color.h"
#include "Geometry.h"
#include "Image.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace cg {

enum class LineJoin { Miter, Round, Bevel };
enum class LineCap { Butt, Round, Square };
enum class PathDrawingMode { Fill, EOFill, Stroke, FillStroke, EOFillStroke };
enum class BlendMode {
  Normal, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, SoftLight, HardLight,
  Difference, Exclusion, Hue, Saturation, Color, Luminosity, Clear, Copy, SourceIn, SourceOut,
  SourceAtop, DestinationOver, DestinationIn, DestinationOut, DestinationAtop, XOR, PlusDarker,
  PlusLighter
};
// Which corners a rounded rectangle rounds (bits as the platform numbers them).
enum RectCorner : unsigned {
  CornerTopLeft = 1,
  CornerTopRight = 2,
  CornerBottomLeft = 4,
  CornerBottomRight = 8,
  CornerAll = 15
};

// A path (the platform's mutable path and bezier path alike).
class Path {
 public:
  enum class Op { Move, Line, Curve, Close };
  struct Element {
    Op op;
    Point p[3];
  };

  void moveTo(Point p);
  void lineTo(Point p);
  void curveTo(Point c1, Point c2, Point end);
  void quadCurveTo(Point c, Point end);
  // Angles in radians, 0 at three o'clock; clockwise as seen on screen (y downwards), the
  // bezier-path convention. Joins the current point with a line first.
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void close();
  void addRect(const Rect& r);
  void addEllipse(const Rect& r);
  void addRoundedRect(const Rect& r, double radius);
  void addRoundedRect(const Rect& r, unsigned corners, Size radii);
  void addLines(const std::vector<Point>& points);
  void addPath(const Path& other);
  void applyTransform(const AffineTransform& t);

  static Path rect(const Rect& r);
  static Path ellipse(const Rect& r);
  static Path roundedRect(const Rect& r, double radius);
  static Path roundedRect(const Rect& r, unsigned corners, Size radii);

  bool empty() const { return elements_.empty(); }
  std::optional<Point> currentPoint() const;
  // Control points included, as the platform's bounding box.
  Rect boundingBox() const;
  bool contains(Point p, bool evenOdd = false) const;
  const std::vector<Element>& elements() const { return elements_; }

  // Bezier-path style stroke settings, used by fill()/stroke() on the current context.
  double lineWidth = 1;
  LineCap lineCap = LineCap::Butt;
  LineJoin lineJoin = LineJoin::Miter;
  bool usesEvenOddFillRule = false;
  std::vector<double> dashes;
  double dashPhase = 0;
  // Fill / stroke into the current context with its colours.
  void fill() const;
  void stroke() const;

 private:
  std::vector<Element> elements_;
  Point start_;
  bool hasCurrent_ = false;
};

struct GradientStop {
  double location;
  Color color;
};
struct Gradient {
  std::vector<GradientStop> stops;
  // Colours spread evenly when locations is empty.
  static Gradient make(const std::vector<Color>& colors, const std::vector<double>& locations = {});
};
enum GradientDrawingOptions : unsigned { DrawsBeforeStartLocation = 1, DrawsAfterEndLocation = 2 };

// One drawn primitive, in device (pixel) coordinates of the context.
struct DrawRecord {
  std::string op;  // "fill", "stroke", "clear", "image", "text", "clip", "gradient"
  Rect bounds;     // device-space bounding box of what was drawn
  Color color;     // fill or stroke colour (text: the text colour)
  double lineWidth = 0;
  std::vector<double> dashes;
  std::string text;
  double alpha = 1;
  BlendMode blend = BlendMode::Normal;
  bool antialias = true;
};

class Font;

class Context {
 public:
  // Draws into the given cairo context (not owned; a reference is taken).
  explicit Context(cairo_t* cr);
  virtual ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  cairo_t* cairo() const { return cr_; }

  void saveGState();
  void restoreGState();
  void setAlpha(double a);
  double alpha() const { return gs().alpha; }
  void setFillColor(const Color& c);
  void setStrokeColor(const Color& c);
  const Color& fillColor() const { return gs().fill; }
  const Color& strokeColor() const { return gs().stroke; }
  void setLineWidth(double w);
  void setLineJoin(LineJoin j);
  void setLineCap(LineCap c);
  void setMiterLimit(double m);
  // An empty lengths list turns dashes off.
  void setLineDash(double phase, const std::vector<double>& lengths);
  void setShouldAntialias(bool on);
  void setAllowsAntialiasing(bool on) { setShouldAntialias(on); }
  void setBlendMode(BlendMode m);
  void setShadow(Size offset, double blur, const Color& color);
  void clearShadow();

  void translateCTM(double tx, double ty);
  void scaleCTM(double sx, double sy);
  void rotateCTM(double angle);
  void concatCTM(const AffineTransform& t);
  AffineTransform getCTM() const;

  void beginPath();
  void moveToPoint(double x, double y);
  void addLineToPoint(double x, double y);
  void addCurveToPoint(double c1x, double c1y, double c2x, double c2y, double x, double y);
  void addQuadCurveToPoint(double cx, double cy, double x, double y);
  // The drawing-context convention: clockwise false makes the angle grow (clockwise as
  // seen on screen in this y-down space, as the platform draws in views).
  void addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise);
  void addArcToPoint(double x1, double y1, double x2, double y2, double radius);
  void closePath();
  void addRect(const Rect& r);
  void addEllipseInRect(const Rect& r);
  void addPath(const Path& p);
  bool isPathEmpty() const;
  Point pathCurrentPoint() const;
  Rect pathBoundingBox() const;

  void fillPath();
  void eoFillPath();
  void strokePath();
  void drawPath(PathDrawingMode mode);
  void fillRect(const Rect& r);
  void fillRects(const std::vector<Rect>& rs);
  void strokeRect(const Rect& r);
  void strokeRectWithWidth(const Rect& r, double width);
  void clearRect(const Rect& r);
  void fillEllipseInRect(const Rect& r);
  void strokeEllipseInRect(const Rect& r);
  // Pairs of points, each pair one segment.
  void strokeLineSegments(const std::vector<Point>& points);

  // Clip to the current path (consumed).
  void clip();
  void eoClip();
  void clipToRect(const Rect& r);
  Rect clipBoundingBox() const;

  void drawLinearGradient(const Gradient& g, Point start, Point end, unsigned options = 0);
  void drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter,
                          double endRadius, unsigned options = 0);

  // An image into a rectangle in this context's coordinates (stretching by cap insets
  // when the image is resizable), with a blend mode and alpha.
  void drawImage(const Image& img, const Rect& r, BlendMode mode = BlendMode::Normal, double alpha = 1);
  void drawImageAtPoint(const Image& img, Point p, BlendMode mode = BlendMode::Normal, double alpha = 1);
  // Tiles the image over the rectangle.
  void drawTiledImage(const Image& img, const Rect& r);

  // Text, through the text layout of Text.h; these keep the record.
  void recordText(const std::string& text, const Rect& userRect, const Color& color);

  // Recording of primitives. Off by default; recording still draws.
  void setRecording(bool on) { recording_ = on; }
  bool recording() const { return recording_; }
  const std::vector<DrawRecord>& records() const { return records_; }
  void clearRecords() { records_.clear(); }
  // Records with the given op.
  std::vector<DrawRecord> recordsOf(const std::string& op) const;

  // Applies the fill (or stroke) source of the state to cairo: colour or pattern.
  void applyFillSource();
  void applyStrokeSource();
  // The operator and alpha of the state, for drawing helpers outside this class.
  void beginDrawing();
  void endDrawing();
  // The state a fresh context starts with: full alpha, normal blending, antialiasing, no
  // dashes, no shadow, nothing recorded.
  bool hasPlainState() const;

 protected:
  // Starts over on a new cairo context (a reference is taken): one state, no records.
  void restart(cairo_t* cr);

 private:
  struct GState {
    Color fill = Color::black();
    Color stroke = Color::black();
    double alpha = 1;
    BlendMode blend = BlendMode::Normal;
    bool antialias = true;
    std::vector<double> dashes;
    bool shadow = false;
    Size shadowOffset;
    double shadowBlur = 0;
    Color shadowColor;
  };
  const GState& gs() const { return stack_.back(); }
  GState& gs() { return stack_.back(); }
  void applySource(const Color& c);
  void record(const std::string& op, const Rect& deviceBounds, const Color& c, double lw = 0);
  Rect deviceExtents(bool stroke) const;
  void paintPath(bool stroke, bool evenOdd, bool preserve);
  void drawShadowFor(const std::function<void()>& paint);
  void paintGradient(cairo_pattern_t* pat, const Gradient& g);

  cairo_t* cr_;
  std::vector<GState> stack_;
  bool recording_ = false;
  std::vector<DrawRecord> records_;
};

// A context drawing into its own pixels: width and height in points, times the scale.
class BitmapContext : public Context {
 public:
  BitmapContext(Size size, double scale = 1, bool opaque = false);
  ~BitmapContext() override;
  Size size() const { return size_; }
  double scale() const { return scale_; }
  // A snapshot of the pixels as an image of the same scale.
  std::shared_ptr<Image> makeImage() const;
  Pixel pixelAt(int x, int y) const;  // device pixels
  // Pixel at a point in points (scaled).
  Pixel pixelAtPoint(double x, double y) const;
  bool writePNG(const std::string& path) const;
  std::vector<uint8_t> pngData() const;
  std::vector<uint8_t> jpegData(double quality) const;
  cairo_surface_t* surface() const { return surface_; }
  // Clears the pixels and starts the drawing state over (the scale's transform only), so
  // the same pixels serve a new drawing.
  void reset();

 private:
  BitmapContext(cairo_surface_t* s, Size size, double scale);
  cairo_surface_t* surface_;
  Size size_;
  double scale_;
};

// The current context stack of this thread (the view layer pushes the context of a
// drawing pass; image contexts push their own).
Context* currentContext();
void pushContext(Context* c);
void popContext();

// Image contexts: begin pushes a new bitmap context, end pops and frees it.
void beginImageContext(Size size, bool opaque = false, double scale = 0);
std::shared_ptr<Image> imageFromCurrentImageContext();
void endImageContext();
// The scale image contexts use when given 0 (the main screen's scale; 1 until set).
void setDefaultImageScale(double s);
double defaultImageScale();

}  // namespace cg
