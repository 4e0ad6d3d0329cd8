#pragma once
// The process-wide cache of textures by resolved file name, with an
// asynchronous loader.
//
// addImageAsync rules (the loading screen counts on them):
//   - one worker thread serves requests first in, first out;
//   - every request gets exactly one callback, on the main thread, during
//     step 1 (the main-thread queue) of a later frame, in request order;
//   - a failure calls back with null (and logs one line);
//   - a texture already cached is still called back at the next frame, never
//     inside the call;
//   - unbindImageAsync / unbindAllImageAsync (and the cache's destruction)
//     drop pending requests: a dropped callback is never called, it is
//     destroyed, so whatever it holds (a retained owner) is released then.
// In deterministic mode (tests) there is no worker: the picture is measured
// at the call and completes at the next frame, by the same rules.
//
// The worker only reads files and headers; every Texture2D is created on the
// main thread. Textures that sprites still retain stay alive after removal
// from the cache. Main thread only, except where noted.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Texture2D;

class TextureCache {
 public:
  using Callback = std::function<void(Texture2D*)>;

  static TextureCache* getInstance();
  // Stops the worker and releases every texture (also run by the engine's
  // reset registry).
  static void destroyInstance();

  // Tests: replace the worker with completion at the next frame. Takes effect
  // for requests made afterwards; persists across resets.
  static void setDeterministicAsync(bool deterministic);
  static bool isDeterministicAsync();

  // The cached texture for `path` (resolved through the search paths), loaded
  // now when needed. Null with one log line when missing or not a PNG.
  Texture2D* addImage(const std::string& path);
  void addImageAsync(const std::string& path, Callback callback);
  // Cancels the pending callbacks of requests for `path`.
  void unbindImageAsync(const std::string& path);
  void unbindAllImageAsync();
  size_t getPendingAsyncCount() const { return requests_.size(); }

  // `key` is the name given to addImage or its resolved path; null when absent.
  Texture2D* getTextureForKey(const std::string& key) const;
  void removeTexture(Texture2D* texture);
  void removeTextureForKey(const std::string& key);
  void removeAllTextures();
  size_t getTextureCount() const { return textures_.size(); }

 private:
  struct Worker;
  struct Result {
    std::string fullPath;
    bool ok = false;
    int width = 0;
    int height = 0;
    std::string error;
  };
  struct Request {
    uint64_t id = 0;
    std::string path;
    std::string fullPath;
    Callback callback;
    bool ready = false;
    Result result;
  };

  TextureCache();
  ~TextureCache();
  static Result measure(const std::string& path);
  std::string keyFor(const std::string& path) const;
  void postCompletion(uint64_t id, Result result);
  void complete(uint64_t id, Result result);
  void deliverReady();
  void deliverReadyLater();
  void stopWorker();

  std::map<std::string, Texture2D*> textures_;  // retained, by resolved path
  std::deque<Request> requests_;
  uint64_t nextId_ = 1;
  std::shared_ptr<Worker> worker_;
  std::shared_ptr<int> alive_;  // expires with the cache; completions check it
};

}  // namespace engine
