// The steps that turn blocks of eight decimal digits into their characters,
// over the instructions of one width of vector register: included, with no
// guard, in the body of each kind of lanes (decimal_lanes.h), which gives
// them Vector and the instructions they use, so that each width has its own
// copy compiled for its own processors.
//
// The SSE2 method published by Milo Yip, for two blocks in 128 bits. Each
// block, below 10^8, is split into halves below 10^4 by
// n * ceil(2^45 / 10^4) >> 45; each half x, times four, fills four 16-bit
// lanes, and two high multiplications (the high 16 bits of 16-bit
// products) leave in them the prefixes of its digits:
//
//   lane  first multiplier   then              so 4x becomes
//   0     8389 = ceil(2^23 / 1000)   2^7     x / 1000, its first digit
//   1     5243 = ceil(2^19 / 100)    2^11    x / 100, its first two
//   2     13108 = ceil(2^17 / 10)    2^13    x / 10, its first three
//   3     32768 = 2^15               2^15    x, all four
//
// (4x * m >> 16 then * 2^k >> 16 is x * m / 2^(30 - k): 2^23 / 1000 over
// 2^23, and so on, exact for every x below 10^4.) Taking ten times each
// lane's shorter prefix, in the lane below it, from its own leaves its last
// digit. Every step works within 128 bits, so over 256 it converts four
// blocks, two in each half.

// The digit values (0 to 9) of the halves of a block in 16-bit lanes, four
// lanes each, the first digit lowest, from the halves times four spread over
// the four lanes of each.
[[gnu::always_inline]] static Vector DigitsOfSpreadHalves(Vector spread) {
  const Vector scaled = MulhiEpu16(spread, Set16(8389, 5243, 13108, -32768));
  const Vector prefixes = MulhiEpu16(scaled, Set16(1 << 7, 1 << 11, 1 << 13, -32768));
  const Vector shorterTimesTen = ShiftLeft64<16>(MulloEpi16(prefixes, Opaque(Set16(10, 10, 10, 10))));
  return Sub16(prefixes, shorterTimesTen);
}

// The characters of each block in blocks, a 64-bit lane below 10^8, as
// eight characters in its place, the first in its lowest byte: sixteen of
// two blocks (the two halves of a value's last sixteen digits, or two
// values) in 128 bits, and of four blocks in 256.
[[gnu::always_inline]] static Vector CharactersOfBlocks(Vector blocks) {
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
