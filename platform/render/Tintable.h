#pragma once
// Components with a colour that animation clips can drive ("colour and
// alpha"): shape and text renderers, UI images and labels.

#include "platform/core/Math.h"

namespace platform {

class Tintable {
 public:
  virtual ~Tintable() = default;
  virtual Color GetTint() const = 0;
  virtual void SetTint(Color color) = 0;
};

}  // namespace platform
