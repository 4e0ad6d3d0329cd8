/*
 * Covers asynchronous texture loading: requests are queued, and their callbacks run during a later
 * frame step, on the calling thread and in request order. The fixture's recorder notes each result
 * and the thread it came on. Most tests use the deterministic mode, where one step delivers what
 * is pending; the last one uses the real worker.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"
#include "support/LogCapture.h"
#include "support/WidgetTestBed.h"

using namespace engine;

namespace {

class TextureAsyncTest : public testsupport::WidgetTestBed {
 protected:
  // Builds a callback that notes "tag:width" for a texture and "tag:null" for a failure. It
  // captures this, so the fixture must outlive the request.
  TextureCache::Callback record(const std::string& tag) {
    return [this, tag](Texture2D* t) {
      calls.push_back(tag + (t ? ":" + std::to_string(t->getPixelsWide()) : ":null"));
      threads.push_back(std::this_thread::get_id());
    };
  }
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;
};

TEST_F(TextureAsyncTest, OneCallbackEachInRequestOrderAtTheNextFrame) {
  testsupport::LogCapture logs;
  TextureCache* cache = TextureCache::getInstance();
  // Loads icon.png up front, so that request "c" finds it cached. Its callback must still wait for
  // the step and for its turn behind "a" and "b".
  ASSERT_NE(cache->addImage("icon.png"), nullptr);
  cache->addImageAsync("btn_normal.png", record("a"));
  cache->addImageAsync("missing.png", record("b"));
  cache->addImageAsync("icon.png", record("c"));  // already cached
  EXPECT_TRUE(calls.empty());
  step();
  EXPECT_EQ(calls, (std::vector<std::string>{"a:100", "b:null", "c:32"}));
  // A second step delivers nothing more, so each callback ran once.
  step();
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_NE(cache->getTextureForKey("btn_normal.png"), nullptr);
  EXPECT_EQ(logs.count("missing.png"), 1u);
}

TEST_F(TextureAsyncTest, RequestsFromACallbackWaitForTheNextFrame) {
  TextureCache* cache = TextureCache::getInstance();
  cache->addImageAsync("icon.png", [&](Texture2D*) {
    calls.push_back("first");
    // This request is made while callbacks are being delivered. It must not join the current
    // round, even though the texture is already there.
    cache->addImageAsync("icon.png", record("again"));
  });
  step();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  step();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "again:32"}));
}

TEST_F(TextureAsyncTest, UnbindCancelsPendingCallbacks) {
  TextureCache* cache = TextureCache::getInstance();
  cache->addImageAsync("icon.png", record("a"));
  cache->addImageAsync("bar.png", record("b"));
  cache->addImageAsync("icon.png", record("c"));
  // Cancels both requests for this name, "a" and "c", and leaves the one for bar.png alone.
  cache->unbindImageAsync("icon.png");
  step();
  EXPECT_EQ(calls, (std::vector<std::string>{"b:200"}));
  cache->addImageAsync("bar.png", record("d"));
  cache->unbindAllImageAsync();
  step();
  step();
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TextureAsyncTest, WorkerThreadKeepsTheRules) {
  // The mode is static and would reach into other tests, so it is set back below before the
  // results are compared.
  TextureCache::setDeterministicAsync(false);
  TextureCache* cache = TextureCache::getInstance();
  const char* names[] = {"btn_normal.png", "missing.png", "bar.png", "not_a_png.png", "icon.png"};
  for (const char* n : names) cache->addImageAsync(n, record(n));
  EXPECT_TRUE(calls.empty());
  // The worker runs on its own; frames go on until every request is back.
  for (int i = 0; i < 20000 && calls.size() < 5; ++i) {
    step();
    if (calls.size() < 5) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  TextureCache::setDeterministicAsync(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"btn_normal.png:100", "missing.png:null",
                                             "bar.png:200", "not_a_png.png:null", "icon.png:32"}));
  // Callbacks arrive on the thread that steps the frames, not on the worker; this is why the
  // recorder needs no lock.
  for (const std::thread::id& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

}  // namespace
