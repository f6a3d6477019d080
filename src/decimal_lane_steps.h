// The steps that turn blocks of eight decimal digits into their characters,
// over the instructions of one width of vector register: included, with no
// guard, in the body of each kind of lanes (decimal_lanes.h), which gives
// them Vector and the instructions they use, so that each width has its own
// copy compiled for its own processors.
//
// The SSE2 method published by Milo Yip, for two blocks in 128 bits. Each
// block, below 10^8, is split into halves below 10^4 by
// n * ceil(2^45 / 10^4) >> 45; each half, times four, fills four 16-bit
// lanes, whose two high multiplications take x / 1000, x / 100, x / 10 and
// x, the prefixes of its digits; taking ten times the shorter prefix from
// each leaves the digits. Every step works within 128 bits, so over 256 it
// converts four blocks, two in each half.

// The digits of the halves in lanes, four lanes each, from the prefixes.
[[gnu::always_inline]] static Vector DigitsOfSpreadHalves(Vector spread) {
  const Vector scaled = MulhiEpu16(spread, Set16(-32768, 13108, 5243, 8389));
  const Vector prefixes = MulhiEpu16(scaled, Set16(-32768, 1 << 13, 1 << 11, 1 << 7));
  const Vector shorterTimesTen = ShiftLeft64<16>(MulloEpi16(prefixes, Set16(10, 10, 10, 10)));
  return Sub16(prefixes, shorterTimesTen);
}

// The digits of each block in blocks, a 64-bit lane below 10^8, as eight
// characters in its place, the first in its lowest byte: sixteen of two
// blocks (the two halves of a value's last sixteen digits, or two values)
// in 128 bits, and of four blocks in 256.
[[gnu::always_inline]] static Vector DigitsOfBlocks(Vector blocks) {
  const Vector upper = ShiftRight64<45>(MulEpu32(blocks, Set32(static_cast<int32_t>(0xD1B71759))));
  const Vector lower = Sub32(blocks, MulEpu32(upper, Set32(10000)));
  // The halves times four, in 16-bit lanes: those of the first block of a
  // pair in lanes 0 and 1, those of the second in lanes 4 and 5.
  const Vector halves = ShiftLeft64<2>(Or(upper, ShiftLeft64<16>(lower)));
  const Vector firstPaired = UnpackLow16(halves);
  const Vector secondPaired = UnpackHigh16(halves);
  return Add8(
      Pack16(DigitsOfSpreadHalves(UnpackLow32(firstPaired)), DigitsOfSpreadHalves(UnpackLow32(secondPaired))),
      Set8('0'));
}
