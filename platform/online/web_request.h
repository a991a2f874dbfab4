// Plain HTTP GETs of text answers from any web service, for example a public-address echo.
#pragma once

#include <string>

#include "platform/online/service_result.h"
#include "platform/time/async_op.h"

namespace platform {

class WebRequest {
 public:
  // The answer's body for a 2xx status; otherwise an error with the status (0 when none came).
  static AsyncOp<ServiceResult<std::string>> GetText(std::string address);
};

}  // namespace platform
