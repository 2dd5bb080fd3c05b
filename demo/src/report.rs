//! Printing the steps: what each did and how long it took, with a progress line on
//! long steps when standard error is a terminal.

use std::io::{IsTerminal, Write};
use std::time::{Duration, Instant};

pub fn duration(d: Duration) -> String {
    let micros = d.as_secs_f64() * 1e6;
    if micros < 1000.0 {
        format!("{micros:.0} µs")
    } else if micros < 10_000_000.0 {
        format!("{:.1} ms", micros / 1000.0)
    } else {
        format!("{:.2} s", micros / 1e6)
    }
}

pub fn size(bytes: usize) -> String {
    if bytes < 10 * 1024 {
        format!("{bytes} B")
    } else if bytes < 10 * 1024 * 1024 {
        format!("{:.1} KiB", bytes as f64 / 1024.0)
    } else {
        format!("{:.1} MiB", bytes as f64 / (1024.0 * 1024.0))
    }
}

/// `\r  label  done/total (pct%)` on standard error, at most every 50 ms.
pub struct Progress {
    label: &'static str,
    total: usize,
    shown: bool,
    enabled: bool,
    last: Instant,
}

impl Progress {
    fn new(label: &'static str, total: usize) -> Self {
        Progress {
            label,
            total,
            shown: false,
            enabled: std::io::stderr().is_terminal(),
            last: Instant::now(),
        }
    }

    pub fn tick(&mut self, done: usize) {
        if !self.enabled || (self.last.elapsed() < Duration::from_millis(50) && done < self.total) {
            return;
        }
        self.last = Instant::now();
        let pct = done * 100 / self.total.max(1);
        eprint!("\r     {} {done}/{} ({pct}%)", self.label, self.total);
        let _ = std::io::stderr().flush();
        self.shown = true;
    }

    fn clear(&mut self) {
        if self.shown {
            eprint!("\r\x1b[2K");
            let _ = std::io::stderr().flush();
        }
    }
}

/// Runs one numbered step and prints its line: the step's summary and its time.
pub struct Steps {
    next: usize,
    pub total: Duration,
}

impl Steps {
    pub fn new() -> Self {
        Steps {
            next: 1,
            total: Duration::ZERO,
        }
    }

    pub fn run<T>(
        &mut self,
        title: &str,
        work: usize,
        step: impl FnOnce(&mut Progress) -> (T, String),
    ) -> T {
        let mut progress = Progress::new("working", work);
        let start = Instant::now();
        let (value, summary) = step(&mut progress);
        let took = start.elapsed();
        progress.clear();
        self.total += took;
        println!(
            "  {}. {title:<11}{summary:<68}{:>10}",
            self.next,
            duration(took)
        );
        self.next += 1;
        value
    }
}
