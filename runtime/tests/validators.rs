//! The generated validators against a reference built field by field (see
//! `differential`), over inputs from a fixed generator; the fuzz target `validators`
//! runs the same check over millions.

mod differential;

#[test]
fn generated_validators_agree_with_the_field_by_field_reference() {
    let mut rng = differential::Rng(0x5DEE_CE66_D1CE_4E5B);
    let inputs = if cfg!(miri) { 200 } else { 100_000 };
    for _ in 0..inputs {
        let data: Vec<u8> = (0..rng.below(24)).map(|_| rng.next() as u8).collect();
        differential::check(&data);
    }
}

#[test]
fn only_fields_that_accept_every_byte_skip_their_checks() {
    for &(name, actual, expected) in differential::ANY_BYTES_VALID {
        assert_eq!(actual, expected, "{name}");
    }
}
