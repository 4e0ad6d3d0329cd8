/*
 * Assembles the common face of a shop offer from sheet frames and two labels. The parts are added
 * from back to front, background, plate, picture and then texts, because children of equal z-order
 * draw in the order they were added. Each fixed measure passes through uiScaled, so a new part has
 * to do the same to stay aligned.
 */
#include "widgets/ShopCardFace.h"

#include "data/Resolution.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "widgets/SheetSprites.h"

namespace {
const char* const kFont = "Microsoft YaHei";
}

engine::ui::Layout* createShopCard(const std::string& picture, const std::string& name,
                                   const std::string& desc) {
  auto* card = engine::ui::Layout::create();
  const engine::Size size(uiScaled(558), uiScaled(790));
  card->setContentSize(size);
  engine::Sprite* back = frameSprite("jzsd_wp_bg.png");
  back->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  card->addChild(back);
  engine::Sprite* plate = frameSprite("jzsd_wp_bg_tb.png");
  plate->setAnchorPoint(engine::Vec2(0, 0));
  plate->setPosition(engine::Vec2(uiScaled(11), uiScaled(414)));
  card->addChild(plate);
  // An empty name leaves the card without a "picture" child, while an unknown frame still yields
  // an empty one.
  if (!picture.empty()) {
    engine::Sprite* shown = frameSprite(picture);
    shown->setName("picture");
    shown->setAnchorPoint(engine::Vec2(0, 0));
    // The negative x puts the picture's left edge outside the card, so clipping the card to its
    // size would cut it.
    shown->setPosition(engine::Vec2(uiScaled(-74), uiScaled(222)));
    card->addChild(shown);
  }
  engine::Label* title = engine::Label::createWithSystemFont(name, kFont, uiScaled(36));
  title->setName("name");
  title->setPosition(engine::Vec2(size.width / 2, uiScaled(385)));
  card->addChild(title);
  engine::Label* text = engine::Label::createWithSystemFont(
      desc, kFont, uiScaled(34), engine::Size(uiScaled(381), uiScaled(150)), engine::TextHAlignment::LEFT,
      engine::TextVAlignment::TOP);
  text->setName("desc");
  text->setMaxLineWidth(uiScaled(381));
  text->setLineBreakWithoutSpace(true);
  text->setPosition(engine::Vec2(size.width / 2, uiScaled(255)));
  card->addChild(text);
  return card;
}
