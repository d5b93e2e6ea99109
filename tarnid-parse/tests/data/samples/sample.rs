use std::collections::HashMap;
use std::fmt::{self, Display};

#[derive(Debug, Clone)]
pub struct Counter {
    counts: HashMap<String, u32>,
}

pub trait Named {
    fn name(&self) -> String;
}

impl Counter {
    pub fn new() -> Self { Counter { counts: HashMap::new() } }
    pub fn add(&mut self, key: &str) { *self.counts.entry(key.to_string()).or_insert(0) += 1; }
}

impl Display for Counter {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result { write!(f, "{}", self.counts.len()) }
}
