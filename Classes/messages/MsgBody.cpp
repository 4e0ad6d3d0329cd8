#include "messages/MsgBody.h"

#include "engine/core/Log.h"

namespace MsgBody {

bool EncodeBody(const google::protobuf::MessageLite& message, std::string& out) {
  out.clear();
  if (!message.IsInitialized()) {
    engine::log("request %s not sent: missing required field %s", message.GetTypeName().c_str(),
                message.InitializationErrorString().c_str());
    return false;
  }
  const size_t size = message.ByteSizeLong();
  out.resize(size);
  if (size > 0 && !message.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t*>(&out[0]))) {
    out.clear();
    engine::log("request %s not sent: encoding failed", message.GetTypeName().c_str());
    return false;
  }
  return true;
}

}  // namespace MsgBody
