// hk_id_number_verify: the Hong Kong identity card number, one or two letters, six digits and a
// check character in parentheses, found in a field's recognised characters.
//
// Values: "0".."9" are 0..9 and "A".."Z" 10..35.  Weights from the check character leftwards:
// check 1, digits 2 to 7, the letter next to the digits 8, a first letter 9; a one-letter number
// counts 522 (9 x 58) in the first letter's place.  The number is valid when the weighted sum is
// divisible by 11.  Up to five candidates of each character are tried; the chosen codes become
// the first candidates (the other candidates and every distance stay), and the parentheses are
// written into the records around the check character.
//
//   process    the search over the first recognition unit of a field (false without a unit)
//   verifyEx   windows ending at each position from the last down to the tenth character; the
//              one-letter form first, then the two-letter form
//   verify     the older one-letter search from the start (verifyLocal per window); unused
#pragma once

#include <vector>

#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class hk_id_number_verify {
public:
    bool process(COutPutResult& field);
    bool verifyEx(std::vector<_OCR_RESULT>& chars);
    bool verify(std::vector<_OCR_RESULT>& chars);
    bool verifyLocal(const std::vector<_OCR_RESULT>& chars, int first, int last, std::vector<_OCR_RESULT>& out);
};

}  // namespace libRURuzuKernal
