#pragma once
// Builds a widget tree from a layout file ("ui/*.ExportJson", the shape of
// LayoutDescription.h).
//
// Children are built in file order and added with their zOrder and tag (a
// list view's children become its items). Unknown keys are ignored; a
// missing option takes the class default; a mistyped one takes the default
// and logs one line. Classes: Panel -> Layout, Button, ImageView, Label ->
// Text, LabelAtlas -> TextAtlas, TextField, LoadingBar, CheckBox, ScrollView,
// ListView; LabelBMFont is read as a Text, PageView, Slider and RichText as a
// plain Layout (one log line each time); other classes go through the
// ObjectFactory and, failing that, become a plain Layout whose children are
// still read ("layout: unknown class %s in %s"). Main thread.

#include <string>

namespace engine {
struct WidgetDescription;
namespace ui {

class Widget;

class LayoutReader {
 public:
  // The root widget, autoreleased. Null with one log line when the file is
  // missing, is not JSON or has no widgetTree.
  static Widget* widgetFromFile(const std::string& path);
  // Builds from JSON text; `fileName` names the source in log lines.
  static Widget* widgetFromJsonString(const std::string& json, const std::string& fileName);
  static Widget* widgetFromDescription(const WidgetDescription& root,
                                       const std::string& fileName);
};

}  // namespace ui
}  // namespace engine
