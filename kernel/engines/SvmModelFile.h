// A check of a libsvm model file before libsvm reads it.  libsvm trusts its model files: counts
// in the header size its arrays and the support-vector lines fill them, so a truncated or forged
// file makes it read or write outside them.  Only a whole, consistent classification model in
// libsvm's text form passes:
//   header    svm_type c_svc or nu_svc; kernel_type linear, polynomial, rbf or sigmoid;
//             optional degree, gamma, coef0; nr_class >= 1; total_sv >= 0; rho with
//             nr_class (nr_class - 1) / 2 values; label with nr_class values; nr_sv with
//             nr_class values >= 0 adding up to total_sv; probA and probB, both or neither,
//             with as many values as rho; one key a line, each at most once, then "SV";
//   vectors   exactly total_sv lines, each nr_class - 1 coefficients followed by index:value
//             pairs with index >= 1 (a one-class model has none); empty lines may follow them.
// Every number must read whole and be finite.  A trailing carriage return is allowed.  Only a
// regular file of at most 256 MiB is read (a link to a device or a FIFO is no model).
#pragma once

#include <string>

namespace libRURuzuKernal {

bool IsWellFormedSvmModel(const std::string& path);

}  // namespace libRURuzuKernal
