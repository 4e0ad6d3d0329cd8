/*
 * Provides a single-line text box: an editable label inside a clipping node, with a cursor sprite
 * next to the clip. A tap on the box attaches the keyboard, typed text enters through the label's
 * insertText(), which enforces the character limit, and the label's setString() slides the text
 * and moves the cursor. The two classes find each other by node names and nesting: the box reaches
 * the label through "input_clip" and "input_text", and the label reaches "cursor" through its
 * parent's parent. Changing a name or a level of the tree cuts that link without an error.
 */
#include "widgets/InputTextEx.h"

#include <algorithm>
#include <new>

#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"

// ---- CTextFieldTTFEx ----------------------------------------------------------------

CTextFieldTTFEx* CTextFieldTTFEx::createTextFieldWithPlaceHolder(const std::string& placeHolder,
                                                                 const std::string& fontName,
                                                                 float fontSize,
                                                                 const engine::Size& size) {
  auto* field = new (std::nothrow) CTextFieldTTFEx();
  if (!field) return nullptr;
  field->initWithPlaceHolder(placeHolder, fontName, fontSize, size);
  field->autorelease();
  if (!placeHolder.empty()) field->setPlaceHolder(placeHolder);
  return field;
}

bool CTextFieldTTFEx::initWithPlaceHolder(const std::string& placeHolder,
                                          const std::string& fontName, float fontSize,
                                          const engine::Size&) {
  Label::init();
  setPlaceHolder(placeHolder);
  setSystemFontName(fontName);
  setSystemFontSize(fontSize);
  setTextColor(getColorSpaceHolder());
  showText();
  return true;
}

void CTextFieldTTFEx::restoreLabelPos() { setPosition(10, getPositionY()); }

// The lead byte gives the length: 0x41 gives 1, 0xC3 gives 2, 0xE4 gives 3 and 0xF0 gives 4.
// Continuation bytes and values above 0xF7 count as one character of one byte. A 0xE4 with only
// two bytes left gives 2. The result is at least 1 while bytes remain, which is what makes the
// loops over it end.
size_t CTextFieldTTFEx::charLength(const unsigned char* p, size_t remaining) {
  if (remaining == 0) return 0;
  size_t n = 1;
  if (*p >= 0xF0 && *p <= 0xF7)
    n = 4;
  else if (*p >= 0xE0)
    n = *p <= 0xEF ? 3 : 1;
  else if (*p >= 0xC0)
    n = 2;
  return std::min(n, remaining);
}

int CTextFieldTTFEx::countChars(const char* text, size_t length) {
  if (!text) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int count = 0;
  // For "a" followed by a three-byte character, i goes 0, 1, 4 and the count is 2.
  for (size_t i = 0; i < length; i += charLength(p + i, length - i)) ++count;
  return count;
}

void CTextFieldTTFEx::setString(const std::string& text) {
  TextFieldTTF::setString(text);
  float width = getContentSize().width;
  float maxShown = static_cast<float>(m_nMaxShowLen);
  float cursorX;
  // With a maximum of 180, a text 250 wide moves to x = -70, so its right end sits at 180 and the
  // cursor at 192. A text 100 wide stays at x = 10 with the cursor at 112. The positions assume
  // the left anchor that CInputText sets.
  if (width >= maxShown) {
    setPosition(maxShown - width, getPositionY());
    cursorX = maxShown + 12;
  } else {
    setPosition(10, getPositionY());
    cursorX = static_cast<float>(static_cast<int>(width + 12));
  }
  // The label can be given text before it hangs in a box; then no cursor is found and only the
  // label is placed.
  engine::Node* box = getParent() ? getParent()->getParent() : nullptr;
  engine::Node* cursor = box ? box->getChildByName("cursor") : nullptr;
  if (cursor) {
    // With no text typed, the cursor goes to its starting place whatever width the label reports.
    if (getString().empty()) cursorX = 8;
    cursor->setPosition(cursorX, cursor->getPositionY());
  }
}

void CTextFieldTTFEx::insertText(const char* text, size_t length) {
  if (!text || length == 0) return;
  // The count must be taken before the base class inserts, since that changes getCharCount(). With
  // 28 characters present, 5 more give 33, which is above a limit of 30 and leads to the cut
  // below.
  int count = getCharCount() + countChars(text, length);
  TextFieldTTF::insertText(text, length);
  if (count <= m_nMaxCount) return;
  // Keep the first m_nMaxCount whole characters of the whole text.
  const std::string& whole = getString();
  const auto* p = reinterpret_cast<const unsigned char*>(whole.data());
  size_t end = 0;
  // The walk stops on a character boundary: with a limit of 2 and three characters of 3 bytes, end
  // goes 0, 3, 6 and the last 3 bytes are dropped. A limit of 0 empties the field.
  for (int kept = 0; kept < m_nMaxCount && end < whole.size(); ++kept)
    end += charLength(p + end, whole.size() - end);
  if (end < whole.size()) setString(whole.substr(0, end));
}

// ---- CInputText -------------------------------------------------------------------

CInputText* CInputText::createWithPlaceHolder(const std::string& placeHolder,
                                              const std::string& fontName, float fontSize,
                                              const engine::Size& size) {
  auto* input = new (std::nothrow) CInputText();
  if (!input) return nullptr;
  if (!input->initWithPlaceHolder(placeHolder, fontName, fontSize, size)) {
    input->release();
    return nullptr;
  }
  input->autorelease();
  return input;
}

bool CInputText::initWithPlaceHolder(const std::string& placeHolder, const std::string& fontName,
                                     float fontSize, const engine::Size& size) {
  if (!Layer::init()) return false;
  m_size = size;
  const float w = size.width, h = size.height;

  engine::ClippingNode* clip = engine::ClippingNode::create();
  clip->setContentSize(size);
  clip->ignoreAnchorPointForPosition(false);
  // The box's origin is the middle of its left edge, so the clip reaches about half its height
  // above and below it. The field's y of h / 2 inside the clip is therefore level with the cursor,
  // which stands at y = 0 of the box.
  clip->setAnchorPoint(engine::Vec2(0, 0.5f));
  clip->setPosition(0, 0.5f);
  clip->setName("input_clip");
  addChild(clip);

  // The first 5 points of the box never show text.
  engine::DrawNode* stencil = engine::DrawNode::create();
  const engine::Vec2 corners[] = {{5, 0}, {w, 0}, {w, h}, {5, h}};
  stencil->drawPolygon(corners, 4, engine::Color4F::WHITE, 1, engine::Color4F::WHITE);
  clip->setStencil(stencil);

  CTextFieldTTFEx* field =
      CTextFieldTTFEx::createTextFieldWithPlaceHolder(placeHolder, fontName, fontSize, size);
  if (!field) return false;
  field->setAnchorPoint(engine::Vec2(0, 0.5f));
  field->setPosition(10, h / 2);
  field->setName("input_text");
  // The last tenth leaves room for the cursor: a box 200 wide shows 180 of text, and the cursor at
  // 180 + 12 = 192 is still inside.
  field->setMaxShowLen(static_cast<int>(w * 9 / 10));
  clip->addChild(field);

  m_pCursorSp = engine::Sprite::createWithSpriteFrameName("tytb_cursor.png");
  if (!m_pCursorSp) {
    engine::log("CInputText: no cursor picture tytb_cursor.png");
    return false;
  }
  m_pCursorSp->setAnchorPoint(engine::Vec2(0, 0.5f));
  m_pCursorSp->setPosition(8, 0);
  m_pCursorSp->runAction(engine::RepeatForever::create(engine::Blink::create(10, 10)));
  m_pCursorSp->setName("cursor");
  // The cursor hangs on the box and not on the clip, because the label's setString() looks for it
  // there.
  addChild(m_pCursorSp);
  m_pCursorSp->setVisible(false);

  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
    return onTouchBegan(t, e);
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
  return true;
}

CTextFieldTTFEx* CInputText::getField() const {
  engine::Node* clip = getChildByName("input_clip");
  return clip ? dynamic_cast<CTextFieldTTFEx*>(clip->getChildByName("input_text")) : nullptr;
}

std::string CInputText::getString() const {
  CTextFieldTTFEx* field = getField();
  return field ? field->getString() : std::string();
}

void CInputText::setString(const std::string& text) {
  if (CTextFieldTTFEx* field = getField()) {
    field->setString(text);
    // This has to come second, since setString() slides a wide text to show its end. The cursor
    // stays where setString() put it.
    field->restoreLabelPos();
  }
}

void CInputText::setMaxCount(int n) {
  // The limit acts in insertText() only: text given to setString() is not cut, and lowering the
  // limit does not shorten the present text until something is inserted.
  if (CTextFieldTTFEx* field = getField()) field->setMaxCount(n);
}

void CInputText::setMaxLineWidth(float width) {
  // The width is capped at the shown length: for a box 200 wide, a request of 500 gives 180.
  if (CTextFieldTTFEx* field = getField())
    field->setMaxLineWidth(std::min(static_cast<float>(field->getMaxShowLen()), width));
}

bool CInputText::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (!isVisible()) return false;
  engine::Node* clip = getChildByName("input_clip");
  CTextFieldTTFEx* field = getField();
  if (!clip || !field) return false;
  engine::Vec2 p = clip->convertTouchToNodeSpaceAR(touch);
  // The touch is measured from the clip's anchor, the middle of its left edge, so the box starts
  // half a height below zero: a height of 40 covers y from -20 to 20.
  engine::Rect box(0, -m_size.height / 2, m_size.width, m_size.height);
  if (box.containsPoint(p))
    field->attachWithIME();
  else
    field->detachWithIME();
  // Although the listener is set to swallow, false leaves the touch unclaimed, so another input
  // box below can hear the same tap and detach its keyboard.
  return false;
}
