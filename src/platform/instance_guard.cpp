// instance_guard
